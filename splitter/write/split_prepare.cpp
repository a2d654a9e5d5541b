// Preparing a split: the header copies, what the streams say about sound
// blocks and picture size, and the channel files with their first bytes.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "splitter/write/file_write.h"
#include "splitter/write/output_paths.h"
#include "splitter/write/split_state.h"
#include "splitter/write/vol_header.h"

namespace kvx_write_detail {

namespace {

constexpr int kScannedSlots = 5;  // stream numbers 0..4
constexpr uint64_t kMaxHeader = 0x7FFFFFFF;
constexpr size_t kOutputBuffer = size_t{1} << 18;

int CopyHeader(SplitState& state) {
    kvx_file* input = state.input;
    const uint64_t h = state.header_size;
    if (h == 0 || h > kMaxHeader) return KVX_ERROR_INVALID_LENGTH;
    if (!state.writing) return KVX_SUCCESS;
    for (uint8_t*& copy : state.header_copy) {
        copy = static_cast<uint8_t*>(std::malloc(h));
        if (copy == nullptr) return KVX_ERROR_OUTOFMEM;
    }
    if (input->iostream.seek == nullptr || input->iostream.seek(input->iostream.opaque, 0) < 0)
        return KVX_ERROR_SEEK;
    int rc = kvx_read_fully(&input->iostream, state.header_copy[0], static_cast<int>(h));
    if (rc < 0) return rc;
    for (int slot = 1; slot < KVX_CHANNEL_SLOTS; ++slot)
        std::memcpy(state.header_copy[slot], state.header_copy[0], h);
    return KVX_SUCCESS;
}

// Sound block size from the first audio slot met, picture size from the
// first video slot, which ends the scan.
void ScanStreams(SplitState& state) {
    std::memcpy(state.vol_header, kVolTemplate, sizeof state.vol_header);
    for (int n = 0; n < kScannedSlots; ++n) {
        const kvx_stream& slot = state.input->streams[n];
        if (const kvx_waveformat* audio = kvx_stream_waveformat(&slot)) {
            state.block_align = audio->block_align;
            if (audio->block_align != 0) {
                const uint64_t rate = uint64_t{audio->average_bytes_per_second} *
                                      (uint64_t{audio->block_align} + 2) / audio->block_align;
                state.sound_stream_rate = static_cast<uint32_t>(std::min<uint64_t>(rate, UINT32_MAX));
            }
        } else if (slot.type == KVX_STREAM_TYPE_VIDEO) {
            if (const kvx_bitmapinfo* video = kvx_stream_bitmapinfo(&slot)) {
                state.input->resolution_index = ResolutionIndex(video->width, video->height);
                PatchVolSize(state.vol_header, video->width, video->height);
            }
            return;
        }
    }
}

int BuildPaths(SplitState& state) {
    const std::string base = BaseName(state.input->filename);
    for (int slot = 0; slot < KVX_CHANNEL_SLOTS; ++slot) {
        if (slot == 0 && state.av_sync) continue;
        if (!ChannelFilePath(state.folder, base, slot, state.av_sync, &state.path[slot]))
            return KVX_ERROR_PATH_TOO_LONG;
    }
    return KVX_SUCCESS;
}

void TakeInputFields(kvx_file* out, const kvx_file* in) {
    out->position = in->position;
    out->data_position = in->data_position;
    out->creation_date = in->creation_date;
    out->send_duration = in->send_duration;
    out->preroll = in->preroll;
    out->flags = in->flags;
    out->packet_size = in->packet_size;
    out->max_bitrate = in->max_bitrate;
    out->resolution_index = in->resolution_index;
}

// Opens the slot's file and sets up its writes: through the batch of a
// ChannelSink (which `packet`, when given, is built in), or, when that
// cannot be had, through a large stdio buffer.
kvx_file* CreateChannelFile(SplitState& state, int slot, kvx_packet* packet) {
    errno = 0;
    kvx_file* file = kvx_open_file(state.path[slot].c_str(), false);
    if (file == nullptr) {
        NoteWriteError(state, slot, errno);
        return nullptr;
    }
    auto* stream = static_cast<FILE*>(file->iostream.opaque);
    state.channel_file[slot] = file;
    TakeInputFields(file, state.input);
    if (state.sink[slot].Attach(file, packet)) {
        // The batch already gathers the writes; a stdio buffer would copy them again.
        std::setvbuf(stream, nullptr, _IONBF, 0);
        return file;
    }
    // The C library takes a size only together with a buffer of ours, which
    // outlives the file (ReleaseSplit closes the file first).
    state.write_buffer[slot] = static_cast<char*>(std::malloc(kOutputBuffer));
    if (state.write_buffer[slot] != nullptr)
        std::setvbuf(stream, state.write_buffer[slot], _IOFBF, kOutputBuffer);
    return file;
}

int CreateWavFile(SplitState& state) {
    kvx_file* wav = CreateChannelFile(state, 0, nullptr);
    if (wav == nullptr) {
        state.path[0].clear();
        state.first_slot = 1;  // no sound file, silently
        return KVX_SUCCESS;
    }
    kvx_fill_wav_header(state.wav_header, state.input);
    WriteAt(wav, 0, state.wav_header, sizeof state.wav_header);
    wav->file_size = 0;
    return KVX_SUCCESS;
}

int CreateVideoFile(SplitState& state, int slot) {
    // The packet record needs the packet size, which every context has.
    state.channel_packet[slot] = kvx_packet_create(state.input);
    if (state.channel_packet[slot] == nullptr) return KVX_ERROR_OUTOFMEM;
    kvx_file* file = CreateChannelFile(state, slot, state.channel_packet[slot]);
    if (file == nullptr) {
        const char* path = state.path[slot].c_str();
        if (state.av_sync) {
            std::printf("Error opening file %s\n", path);
            state.path[slot].clear();
            return KVX_ERROR_FAIL_OPEN_FILE;
        }
        std::printf("Error opening file %s ..... \n", path);
        state.path[slot].clear();
        return KVX_FAILURE;
    }
    const bool owner = state.av_sync && slot == state.owner_slot;
    const uint64_t r = g_audio_object_size < state.header_size ? g_audio_object_size : 0;
    file->file_size = owner ? state.header_size : state.header_size - r;
    WriteAt(file, 0, state.header_copy[slot], file->file_size);
    if (owner) {
        file->audio_offsets = static_cast<uint8_t*>(std::calloc(1, KVX_AUDIO_OFFSET_TABLE));
        if (file->audio_offsets == nullptr) return KVX_ERROR_OUTOFMEM;
    }
    return KVX_SUCCESS;
}

// A check routes payloads as a split does, which takes each channel's
// record but no file behind it; every file is taken to be makeable.
int CreateChannelRecords(SplitState& state) {
    for (int slot = state.first_slot; slot < KVX_CHANNEL_SLOTS; ++slot) {
        auto* record = static_cast<kvx_file*>(std::calloc(1, sizeof(kvx_file)));
        if (record == nullptr) return KVX_ERROR_OUTOFMEM;
        state.channel_file[slot] = record;
        TakeInputFields(record, state.input);
    }
    return KVX_SUCCESS;
}

int CreateChannelFiles(SplitState& state) {
    state.first_slot = state.av_sync ? 1 : 0;
    if (!state.writing) return CreateChannelRecords(state);
    if (!state.av_sync) CreateWavFile(state);
    for (int slot = 1; slot < KVX_CHANNEL_SLOTS; ++slot) {
        int rc = CreateVideoFile(state, slot);
        if (rc != KVX_SUCCESS) return rc;
    }
    return KVX_SUCCESS;
}

}  // namespace

int PrepareSplit(SplitState& state) {
    g_av_sync_mode = kvx_av_sync_enabled();
    state.av_sync = g_av_sync_mode;
    state.header_size = state.input->position;
    state.packet_size = state.input->packet_size;
    state.owner_slot =
        g_audio_channel_def >= 0 && g_audio_channel_def <= 3 ? g_audio_channel_def + 1 : 0;
    for (int channel = 0; channel < KVX_CHANNEL_SLOTS; ++channel) kvx_release_times(channel);

    int rc = CopyHeader(state);
    if (rc < 0) return rc;
    ScanStreams(state);
    state.converter.Reset(state.block_align);
    rc = state.writing ? BuildPaths(state) : KVX_SUCCESS;
    if (rc < 0) return rc;
    rc = CreateChannelFiles(state);
    if (rc != KVX_SUCCESS) return rc;

    kvx_file* input = state.input;
    if (input->iostream.seek(input->iostream.opaque, static_cast<int64_t>(state.header_size)) < 0)
        return KVX_ERROR_SEEK;
    state.input_packet = kvx_packet_create(input);
    if (state.input_packet == nullptr) return KVX_ERROR_OUTOFMEM;
    state.input_packet_buffer = state.input_packet->data;
    std::memset(&state.fragment, 0, sizeof state.fragment);
    state.packet_index = 0;
    return KVX_SUCCESS;
}

}  // namespace kvx_write_detail
