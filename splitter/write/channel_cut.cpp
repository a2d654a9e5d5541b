// Cutting a range out of a channel file: the channel file is itself a
// recording of one channel, so its packets run through the split's own
// routing and packing, kept to the range, into one new channel file.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "splitter/read/kvx_container_layout.h"
#include "splitter/write/byte_put.h"
#include "splitter/write/file_write.h"
#include "splitter/write/kvx_cut.h"
#include "splitter/write/split_state.h"
#include "splitter/write/vol_header.h"

using namespace kvx_write_detail;

namespace {

// The header is read in one call whose length is an int, so anything larger is refused first.
constexpr uint64_t kMaxHeader = 0x7FFFFFFF;
constexpr uint64_t kFileSizeField = 70;     // File Properties: file size
constexpr uint64_t kPacketCountField = 86;  // File Properties: data packets count
constexpr uint64_t kPlayDurationField = 94;
constexpr uint64_t kDataObjectSizeField = 16;  // within the Data Object
constexpr uint64_t kDataPacketsField = 40;     // within the Data Object
constexpr uint64_t kUnitsPerMillisecond = 10000;
constexpr uint8_t kWordPayloadLengths = 0x80;
constexpr size_t kOutputBuffer = size_t{1} << 18;

// RunPass and WriteRange fill this in, and RunCut empties it again when writing the cut fails.
kvx_cut_stats g_cut_stats = {};

// The video slot of the channel the file holds: its first video stream.
int ChannelSlot(const kvx_file* input, uint8_t* vol_header) {
    std::memcpy(vol_header, kVolTemplate, KVX_VOL_HEADER_SIZE);
    // Streams are indexed by stream number and a slot is that number less one, so starting at 2
    // passes over slot 0, the sound. This also leaves 0 free to mean that no video was found.
    for (int n = 2; n < KVX_CHANNEL_SLOTS + 1; ++n) {
        const kvx_stream& stream = input->streams[n];
        if (stream.type != KVX_STREAM_TYPE_VIDEO) continue;
        // Without a bitmap header the template keeps the size it came with.
        if (const kvx_bitmapinfo* video = kvx_stream_bitmapinfo(&stream))
            PatchVolSize(vol_header, video->width, video->height);
        return n - 1;
    }
    return 0;
}

// What the two passes over the input share. The first pass, in FindKey, captures packet_template
// and finds the key picture; the second, in WriteRange, builds its output packets from that
// template. `done` keeps counting across both, so progress does not start over.
struct Cut {
    kvx_file* input = nullptr;
    uint64_t header_size = 0;  // where the packets begin; the reads move `position` on
    int slot = 0;
    uint8_t vol_header[KVX_VOL_HEADER_SIZE] = {};
    uint8_t packet_template[KVX_PACKET_HEADER] = {};
    bool have_template = false;
    kvx_progress_fn progress = nullptr;
    void* user = nullptr;
    uint64_t total = 0;  // both passes
    uint64_t done = 0;
};

// Each pass gets a fresh SplitState. The caller still has to set whether it writes and which range
// it keeps.
void PrepareState(Cut& cut, SplitState& state) {
    state.input = cut.input;
    state.header_size = cut.header_size;
    state.packet_size = cut.input->packet_size;
    state.first_slot = cut.slot;
    state.only_slot = cut.slot;
    std::memcpy(state.vol_header, cut.vol_header, sizeof state.vol_header);
}

// Puts the input back to its first packet, since the second pass reads the same packets again.
// kvx_init must have run first, as header_size comes from it.
int StartPass(Cut& cut, SplitState& state) {
    kvx_file* input = cut.input;
    input->position = cut.header_size;
    input->packets_read = 0;
    if (input->iostream.seek(input->iostream.opaque, static_cast<int64_t>(input->position)) < 0)
        return KVX_ERROR_SEEK;
    state.input_packet = kvx_packet_create(input);
    if (state.input_packet == nullptr) return KVX_ERROR_OUTOFMEM;
    // Remembers the packet's own buffer, because `data` may point elsewhere by the end of the
    // pass; EndPass puts it back before destroying the packet.
    state.input_packet_buffer = state.input_packet->data;
    return KVX_SUCCESS;
}

// One pass over the packets until the picture after `stop_ms` of the
// channel has been met and no object is left half collected.
int RunPass(Cut& cut, SplitState& state, int64_t stop_ms) {
    kvx_file* input = cut.input;
    const uint64_t count = input->data_packets_count;
    const int stream = cut.slot + 1;
    while (state.packet_index < count) {
        int rc = kvx_get_packet(input, state.input_packet, state.collecting, &state.fragment);
        if (rc < 0) return rc;
        // A 0 ends the pass as a success, just like reaching the packet count.
        if (rc == 0) break;
        if (!cut.have_template) {
            std::memcpy(cut.packet_template, state.input_packet->data, KVX_PACKET_HEADER);
            // Every output payload carries its two length bytes.
            cut.packet_template[10] = kWordPayloadLengths;
            cut.have_template = true;
        }
        bool beyond = false;
        const kvx_packet* packet = state.input_packet;
        for (uint32_t i = 0; i < packet->payload_count; ++i) {
            const kvx_payload& p = packet->payloads[i];
            if (p.stream_number != stream) continue;
            const int64_t pts = p.presentation_time;
            // With stop_ms at 5000, a payload at 5040 sets this, yet its packet is still routed
            // before the loop may end.
            if (pts > stop_ms) beyond = true;
            // Only the writing pass gets here, and the highest time is kept, so an earlier one met
            // later does not lower it.
            if (state.writing && pts >= state.keep_from_ms && pts <= state.keep_to_ms &&
                pts > g_cut_stats.last_ms)
                g_cut_stats.last_ms = pts;
        }
        rc = SplitPacket(state);
        if (rc < 0) return rc;
        ++state.packet_index;
        ++cut.done;
        // Asked after each packet has been routed; any non-zero answer cancels the cut.
        if (cut.progress != nullptr && cut.progress(cut.done, cut.total, cut.user) != 0)
            return KVX_ERROR_CANCELLED;
        if (beyond && !state.collecting) break;
    }
    return KVX_SUCCESS;
}

// Needed after a failed pass as well, since the packet is not released anywhere else.
void EndPass(SplitState& state) {
    if (state.input_packet != nullptr) state.input_packet->data = state.input_packet_buffer;
    kvx_packet_destroy(state.input_packet);
    state.input_packet = nullptr;
}

// The key picture at or before `start_ms`, or the first one when the range
// begins before it; -1 when the channel has none up to the range's end.
int FindKey(Cut& cut, int64_t start_ms, int64_t end_ms, int64_t* key_ms) {
    SplitState state;
    PrepareState(cut, state);
    // This pass writes nothing; it runs only for the key times that routing gathers in
    // state.activity.
    state.writing = false;
    // A zeroed record takes the output's place in the state. It is never opened, so free is enough
    // and kvx_close is not called on it.
    auto* record = static_cast<kvx_file*>(std::calloc(1, sizeof(kvx_file)));
    if (record == nullptr) return KVX_ERROR_OUTOFMEM;
    state.channel_file[cut.slot] = record;
    int rc = StartPass(cut, state);
    if (rc == KVX_SUCCESS) rc = RunPass(cut, state, start_ms);
    EndPass(state);
    std::free(record);
    state.channel_file[cut.slot] = nullptr;
    if (rc < 0) return rc;
    const ActivityFigures::Channel& c = state.activity.channel[cut.slot];
    *key_ms = -1;
    for (uint32_t t : c.key_ms) {
        // Key times are kept relative to the channel's first picture, so the base is added back.
        const int64_t pts = int64_t{c.base_ms} + t;
        // Take a base of 1000 and keys at 0, 2000 and 4000, which are 1000, 3000 and 5000 here. A
        // start of 3500 settles on 3000, and a start of 500 takes 1000 because nothing was found
        // before it.
        if (*key_ms < 0 || pts <= start_ms) *key_ms = pts;
        if (pts > start_ms) break;
    }
    // A first key beyond the range's end is no use; RunCut turns the -1 into
    // KVX_ERROR_INVALID_VALUE.
    if (*key_ms > end_ms) *key_ms = -1;
    return KVX_SUCCESS;
}

// Made exclusively: a file of the user's is never replaced.
kvx_file* CreateOutput(const char* path) {
    // O_EXCL makes the call fail when the path exists. The descriptor only reserves the name and
    // is closed before kvx_open_file opens the file for writing.
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    close(fd);
    kvx_file* file = kvx_open_file(path, false);
    if (file == nullptr) unlink(path);
    return file;
}

// The header the input came with, its sizes and durations set to the cut's.
void RewriteHeader(kvx_file* out, uint8_t* header, uint64_t size) {
    const uint64_t header_object = out->data_position;
    // A preroll of 3000 and a send duration of 5000 give 80000000 units.
    out->play_duration = (out->preroll + out->send_duration) * kUnitsPerMillisecond;
    auto put64 = [&](uint64_t pos, uint64_t v) {
        // Fields that do not fit in the header are skipped. Subtracting on the right keeps a large
        // `pos` from wrapping around.
        if (pos <= size && 8 <= size - pos) PutU64(header + pos, v);
    };
    // Must come before file_size is reduced below, as this field wants the whole file. With
    // data_position 1000 and file_size 33818 the Data Object gets 32818, and AppendIndex adds the
    // two again to find the end of the data.
    put64(kFileSizeField, out->file_size);
    put64(kPacketCountField, out->data_packets_count);
    put64(kPlayDurationField, out->play_duration);
    put64(kvx_layout::kSendDurationOffset, out->send_duration * kUnitsPerMillisecond);
    out->file_size -= header_object;  // now the Data Object's size
    put64(header_object + kDataObjectSizeField, out->file_size);
    put64(header_object + kDataPacketsField, out->data_packets_count);
    WriteAt(out, 0, header, size);
}

// Runs after RewriteHeader, whose reduced file_size it relies on for the write position. The index
// is built from the slot's time tables, so these must not be released before.
int AppendIndex(kvx_file* out, int slot) {
    kvx_index* index = kvx_build_index(out, g_durations[slot], g_send_times[slot], g_time_count[slot]);
    if (index == nullptr) return KVX_ERROR_OUTOFMEM;
    size_t size = 0;
    uint8_t* bytes = kvx_serialize_index(index, false, &size);
    kvx_index_free(index);
    if (bytes == nullptr) return KVX_ERROR_OUTOFMEM;
    WriteAt(out, out->data_position + out->file_size, bytes, size);
    std::free(bytes);
    return KVX_SUCCESS;
}

int WriteRange(Cut& cut, kvx_file* out, int64_t key_ms, int64_t end_ms) {
    kvx_file* input = cut.input;
    const uint64_t h = cut.header_size;
    if (h == 0 || h > kMaxHeader) return KVX_ERROR_INVALID_LENGTH;
    std::vector<uint8_t> header(h);
    if (input->iostream.seek(input->iostream.opaque, 0) < 0) return KVX_ERROR_SEEK;
    int rc = kvx_read_fully(&input->iostream, header.data(), static_cast<int>(h));
    if (rc < 0) return rc;

    out->position = h;
    out->data_position = input->data_position;
    out->creation_date = input->creation_date;
    out->send_duration = input->send_duration;
    out->preroll = input->preroll;
    out->flags = input->flags;
    out->packet_size = input->packet_size;
    out->max_bitrate = input->max_bitrate;
    out->file_size = h;
    // Holds the place for now, so that the packets land behind it; RewriteHeader writes the same
    // bytes again with the final totals.
    WriteAt(out, 0, header.data(), h);

    SplitState state;
    PrepareState(cut, state);
    state.keep_from_ms = key_ms;
    state.keep_to_ms = end_ms;
    state.packet_template = cut.packet_template;
    state.channel_file[cut.slot] = out;
    state.channel_packet[cut.slot] = kvx_packet_create(input);
    if (state.channel_packet[cut.slot] == nullptr) return KVX_ERROR_OUTOFMEM;
    rc = StartPass(cut, state);
    if (rc == KVX_SUCCESS) rc = RunPass(cut, state, end_ms);
    if (rc == KVX_SUCCESS) rc = HandOver(state, cut.slot);
    // An output without a single packet is an error, and RunCut then removes the file.
    if (rc == KVX_SUCCESS && out->data_packets_count == 0) rc = KVX_ERROR_INVALID_VALUE;
    g_cut_stats.pictures = state.pictures[cut.slot];
    g_cut_stats.packets = out->data_packets_count;
    EndPass(state);
    kvx_packet_destroy(state.channel_packet[cut.slot]);
    state.channel_packet[cut.slot] = nullptr;
    state.channel_file[cut.slot] = nullptr;  // the caller closes it
    if (rc < 0) return rc;
    RewriteHeader(out, header.data(), h);
    return AppendIndex(out, cut.slot);
}

// Buffered data may fail to reach the disk only at the flush or close, so both results are
// checked, along with errors left from earlier writes. The stream is closed here and cleared, so
// kvx_close does not get a stream that is already closed.
int Close(kvx_file* out) {
    auto* stream = static_cast<FILE*>(out->iostream.opaque);
    bool failed = stream == nullptr || std::fflush(stream) != 0 || std::ferror(stream);
    if (stream != nullptr && std::fclose(stream) != 0) failed = true;
    out->iostream.opaque = nullptr;
    kvx_close(out);
    return failed ? KVX_ERROR_WRITE : KVX_SUCCESS;
}

// Opens the input, finds the key picture to start from, then creates the output and writes the
// range. Errors found before the output exists only need the input closed; later ones also remove
// the file.
int RunCut(const char* input_path, const char* output_path, int64_t start_ms, int64_t end_ms,
           kvx_progress_fn progress, void* user) {
    Cut cut;
    cut.progress = progress;
    cut.user = user;
    cut.input = kvx_open_channel_file(input_path);
    if (cut.input == nullptr) return KVX_ERROR_FAIL_OPEN_FILE;
    int rc = kvx_init(cut.input);
    // kvx_init leaves `position` just behind the Data Object's header, where the packets begin.
    cut.header_size = cut.input->position;
    // The smallest packet worth having must hold both headers and the VOL header.
    if (rc == KVX_SUCCESS && cut.input->packet_size < KVX_PACKET_HEADER + KVX_PAYLOAD_HEADER + KVX_VOL_HEADER_SIZE)
        rc = KVX_ERROR_INVALID_PACKET_SIZE;
    if (rc == KVX_SUCCESS && (cut.slot = ChannelSlot(cut.input, cut.vol_header)) == 0)
        rc = KVX_ERROR_INVALID_STREAM_NUMBER;
    // An upper bound for the first pass. With 1000 packets it reports against 2000; if it stops
    // after 300, the second pass goes on from 301 against 1300.
    cut.total = 2 * cut.input->data_packets_count;
    int64_t key_ms = -1;
    if (rc == KVX_SUCCESS) rc = FindKey(cut, start_ms, end_ms, &key_ms);
    if (rc == KVX_SUCCESS && key_ms < 0) rc = KVX_ERROR_INVALID_VALUE;
    // The second pass is measured from where the first one stopped.
    cut.total = cut.done + cut.input->data_packets_count;
    if (rc < 0) {
        kvx_close(cut.input);
        return rc;
    }
    kvx_file* out = CreateOutput(output_path);
    if (out == nullptr) {
        kvx_close(cut.input);
        return KVX_ERROR_FAIL_OPEN_FILE;
    }
    // setvbuf has to come before the first write, and the buffer must live until Close is done
    // with the stream. Without the memory the stream keeps its default buffering.
    char* buffer = static_cast<char*>(std::malloc(kOutputBuffer));
    if (buffer != nullptr)
        std::setvbuf(static_cast<FILE*>(out->iostream.opaque), buffer, _IOFBF, kOutputBuffer);
    g_cut_stats = {};
    g_cut_stats.first_ms = key_ms;
    g_cut_stats.last_ms = key_ms;
    // Clears the slot's tables first, so that the index holds only this cut's entries.
    kvx_release_times(cut.slot);
    rc = WriteRange(cut, out, key_ms, end_ms);
    kvx_release_times(cut.slot);
    const int closed = Close(out);
    std::free(buffer);
    // An earlier error is kept; a failed close counts only when the cut itself succeeded.
    if (rc == KVX_SUCCESS) rc = closed;
    kvx_close(cut.input);
    if (rc < 0) {
        // Reached only after CreateOutput made the file, so a file that was there before is never
        // deleted.
        unlink(output_path);
        g_cut_stats = {};
    }
    return rc;
}

}  // namespace

// Points at the one shared record, which the next cut overwrites.
const kvx_cut_stats* kvx_last_cut_stats() {
    return &g_cut_stats;
}

int kvx_cut_channel(const char* input, const char* output, int64_t start_ms, int64_t end_ms,
                    kvx_progress_fn progress, void* user) {
    if (input == nullptr || output == nullptr) return KVX_ERROR_INTERNAL;
    // Both ends belong to the range, so a start equal to the end is allowed.
    if (start_ms < 0 || end_ms < start_ms) return KVX_ERROR_INVALID_VALUE;
    // The packet time tables are the split's; a split and a cut never share them.
    if (!kvx_claim_split()) return KVX_ERROR_BUSY;
    int rc = RunCut(input, output, start_ms, end_ms, progress, user);
    // Every path after the claim has to come through here, or later splits and opens would stay
    // refused as busy. The call also closes the current recording.
    kvx_end_split();
    return rc;
}
