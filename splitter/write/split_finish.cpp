// The end of a split: each channel's last packet, its final header and
// index, the WAV header; and the release of everything the run held.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "splitter/write/split_state.h"

namespace kvx_write_detail {

namespace {

// A channel that received no packet would keep a header announcing an
// object and a size the file does not hold, and readers would run past its
// end. Emptied, every reader refuses it at once.
bool EmptyChannelFile(kvx_file* file) {
    auto* stream = static_cast<FILE*>(file->iostream.opaque);
    if (stream == nullptr || std::fflush(stream) != 0) return false;
    if (ftruncate(fileno(stream), 0) != 0) return false;
    file->file_size = 0;
    return true;
}

int WriteIndex(SplitState& state, int slot) {
    kvx_file* file = state.channel_file[slot];
    kvx_index* index =
        kvx_build_index(file, g_durations[slot], g_send_times[slot], g_time_count[slot]);
    if (index == nullptr) return KVX_ERROR_OUTOFMEM;
    size_t size = 0;
    uint8_t* bytes = kvx_serialize_index(index, state.av_sync, &size);
    kvx_index_free(index);
    if (bytes == nullptr) return KVX_ERROR_OUTOFMEM;
    kvx_write_index(slot, file, bytes, size, state.av_sync);
    std::free(bytes);
    return KVX_SUCCESS;
}

int FinishVideoChannel(SplitState& state, int slot) {
    // A header still pending goes into the last packet as into any other.
    int rc = HandOver(state, slot);
    if (rc < 0) return rc;
    kvx_file* file = state.channel_file[slot];
    if (file->data_packets_count == 0) {
        state.sink[slot].Detach();  // the file's own stream again, to cut it
        if (EmptyChannelFile(file)) return KVX_SUCCESS;
        NoteWriteError(state, slot, errno);
        return KVX_ERROR_WRITE;
    }
    kvx_rewrite_header(slot, file, state.header_copy[slot], state.av_sync);
    if (state.av_sync && slot != state.owner_slot) return KVX_SUCCESS;
    return WriteIndex(state, slot);
}

}  // namespace

int FinishChannels(SplitState& state) {
    state.converter.Finish();
    if (!state.writing) return KVX_SUCCESS;
    for (int slot = state.first_slot; slot < KVX_CHANNEL_SLOTS; ++slot) {
        kvx_file* file = state.channel_file[slot];
        if (file == nullptr) continue;
        if (slot == 0) {
            kvx_rewrite_header(0, file, state.wav_header, state.av_sync);
            continue;
        }
        int rc = FinishVideoChannel(state, slot);
        kvx_release_times(slot);
        if (rc < 0) return rc;
    }
    return KVX_SUCCESS;
}

bool WriteFailed(const SplitState& state, int slot) {
    const kvx_file* file = state.channel_file[slot];
    if (file == nullptr) return false;
    if (state.sink[slot].attached()) return state.sink[slot].failed();
    // Without a sink the writes went straight to stdio, which keeps the error.
    auto* stream = static_cast<FILE*>(file->iostream.opaque);
    return state.sink[slot].failed() || (stream != nullptr && std::ferror(stream));
}

void NoteWriteError(SplitState& state, int slot, int error) {
    if (state.write_errno != 0) return;
    state.write_errno = error != 0 ? error : EIO;
    state.write_failed_path = state.path[slot];
}

int CloseChannelFiles(SplitState& state) {
    bool failed = false;
    for (int slot = 0; slot < KVX_CHANNEL_SLOTS; ++slot) {
        kvx_file* file = state.channel_file[slot];
        if (file == nullptr) continue;
        state.sink[slot].Detach();
        auto* stream = static_cast<FILE*>(file->iostream.opaque);
        if (WriteFailed(state, slot)) {
            NoteWriteError(state, slot, state.sink[slot].error());
            failed = true;
        }
        if (stream == nullptr) continue;
        // Buffered bytes meet a full disk only here, and some file systems
        // report a lost write only when the file is closed.
        errno = 0;
        bool lost = std::fflush(stream) != 0 || std::ferror(stream);
        lost = std::fclose(stream) != 0 || lost;
        if (lost) {
            NoteWriteError(state, slot, errno);
            failed = true;
        }
        file->iostream.opaque = nullptr;  // closed: kvx_close must not close it again
    }
    return failed ? KVX_ERROR_WRITE : KVX_SUCCESS;
}

void ReleaseSplit(SplitState& state, bool remove_files) {
    for (int slot = 0; slot < KVX_CHANNEL_SLOTS; ++slot) {
        state.sink[slot].Detach();
        std::free(state.header_copy[slot]);
        state.header_copy[slot] = nullptr;
        kvx_packet_destroy(state.channel_packet[slot]);
        state.channel_packet[slot] = nullptr;
        const bool created = state.channel_file[slot] != nullptr;
        kvx_close(state.channel_file[slot]);
        state.channel_file[slot] = nullptr;
        std::free(state.write_buffer[slot]);
        state.write_buffer[slot] = nullptr;
        if (remove_files && created && !state.path[slot].empty()) unlink(state.path[slot].c_str());
        kvx_release_times(slot);
    }
    if (state.input_packet != nullptr) state.input_packet->data = state.input_packet_buffer;
    kvx_packet_destroy(state.input_packet);
    state.input_packet = nullptr;
}

}  // namespace kvx_write_detail
