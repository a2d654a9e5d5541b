// The split loop's entry points: one pass over the recording's packets,
// progress and cancel, and the end of the run.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <utility>

#include "splitter/write/buffered_input.h"
#include "splitter/write/split_state.h"

using namespace kvx_write_detail;

namespace {

// Called after each packet that was split completely, with the packets done and the total; any
// answer other than 0 cancels the run.
kvx_progress_fn g_progress = nullptr;
void* g_progress_user = nullptr;
// One record for every run: RunSplit clears it at the start, so a pointer from
// kvx_last_split_stats shows the newest run's figures.
kvx_split_stats g_stats = {};

// kvx_get_packet, decoding the packet where the read buffer holds it.
int NextPacket(SplitState& state, BufferedInput& buffered) {
    kvx_file* input = state.input;
    kvx_packet* packet = state.input_packet;
    // Returning 0 means the count is used up, which RunPackets takes as a normal end; errors are
    // negative.
    if (input->packets_read >= input->data_packets_count) return 0;
    uint8_t* bytes = nullptr;
    int rc = buffered.Next(input->packet_size, &bytes);
    if (rc < 0) return rc;
    if (bytes == nullptr) return kvx_get_packet(input, packet, state.collecting, &state.fragment);
    packet->data = bytes;
    packet->data_size = input->packet_size;
    rc = kvx_parse_packet(packet, input, state.collecting, &state.fragment);
    if (rc < 0) return rc;
    // kvx_get_packet is bypassed on this path, so the position and count move here, and only once
    // the packet has parsed.
    input->position += input->packet_size;
    input->packets_read += 1;
    return static_cast<int>(input->packet_size);
}

// Before the read buffer refills: the object being collected keeps its bytes.
int KeepObjectBytes(void* user) {
    return KeepCollectedBytes(*static_cast<SplitState*>(user));
}

// A salvage keeps what came before the packet that ended its data.
int EndOfData(SplitState& state, int code) {
    // The reason is kept for EndSalvage while the run itself reports success, so the channels
    // still get finished.
    state.data_end = code;
    return KVX_SUCCESS;
}

int RunPackets(SplitState& state, BufferedInput& buffered) {
    kvx_file* input = state.input;
    const uint64_t total = input->data_packets_count;
    while (state.packet_index < total) {
        int rc = NextPacket(state, buffered);
        if (rc < 0 && state.salvage && EndsSalvagedData(rc)) return EndOfData(state, rc);
        if (rc < 0) {
            std::printf("Error %d getting packet\n", rc);
            return rc;
        }
        if (rc == 0) break;
        rc = SplitPacket(state);
        if (rc < 0 && state.salvage && EndsSalvagedData(rc)) return EndOfData(state, rc);
        if (rc < 0) return rc;
        if (state.salvage) NoteSalvagedPacket(state);
        // A full disk stops the split at once instead of reading on to the end.
        if (state.writing) {
            for (int slot = 0; slot < KVX_CHANNEL_SLOTS; ++slot) {
                if (!WriteFailed(state, slot)) continue;
                NoteWriteError(state, slot, state.sink[slot].error());
                return KVX_ERROR_WRITE;
            }
        }
        ++state.packet_index;
        g_stats.packets = state.packet_index;
        if (g_progress != nullptr && g_progress(state.packet_index, total, g_progress_user) != 0)
            return KVX_ERROR_CANCELLED;
    }
    return KVX_SUCCESS;
}

// Reads the channel records, so it has to run before they are closed and released. It runs after
// failures too, and then describes the part that was done.
void KeepStats(const SplitState& state) {
    g_stats.sound_objects_dropped = state.converter.objects_dropped();
    g_stats.sound_bytes_dropped = state.converter.bytes_dropped();
    g_stats.sound_objects = state.sound_objects;
    for (int slot = 0; slot < KVX_CHANNEL_SLOTS; ++slot) {
        const kvx_file* file = state.channel_file[slot];
        g_stats.pictures[slot] = state.pictures[slot];
        const int64_t first = state.first_time[slot];
        // INT64_MAX marks a slot that received nothing; callers see -1 instead.
        g_stats.start_ms[slot] = first == INT64_MAX ? -1 : first;
        g_stats.last_picture_ms[slot] = state.last_picture[slot];
        if (file == nullptr || !state.writing) continue;
        g_stats.time_rebased[slot] = file->time_rebased;
        g_stats.time_rebase_ms[slot] = file->time_rebase_ms;
        if (slot != 0)
            g_stats.channel_packets[slot] = static_cast<uint32_t>(file->data_packets_count);
        // Paths longer than the buffer are refused before any file is made.
        std::snprintf(g_stats.channel_path[slot], sizeof g_stats.channel_path[slot], "%s",
                      state.path[slot].c_str());
    }
    std::copy(std::begin(state.tally), std::end(state.tally), std::begin(g_stats.streams));
}

// A split into `folder`, or with none a check that writes nothing; a
// salvage splits what an interrupted recording holds.
int RunSplit(kvx_file* input, const char* folder, bool salvage = false) {
    g_stats = {};
    // Before the buffer goes in: the salvage asks the file for its size.
    if (salvage) PrepareSalvage(input, &g_stats);
    BufferedInput buffered(input);
    SplitState state;
    state.input = input;
    state.folder = folder;
    state.writing = folder != nullptr;
    state.salvage = salvage;
    // Packets decoded in the read buffer stay there until it refills, so a
    // collected object's fragments are packed from where they lie.
    state.pieces_in_place = buffered.installed();
    buffered.SetRefillHook(KeepObjectBytes, &state);
    int rc = PrepareSplit(state);
    if (rc == KVX_SUCCESS) rc = RunPackets(state, buffered);
    if (rc == KVX_SUCCESS && salvage) EndSalvage(state, &g_stats);
    if (rc == KVX_SUCCESS) rc = FinishChannels(state);
    KeepStats(state);
    KeepActivity(std::move(state.activity));
    if (rc == KVX_SUCCESS && state.writing) rc = CloseChannelFiles(state);
    g_stats.write_errno = state.write_errno;
    std::snprintf(g_stats.write_failed_path, sizeof g_stats.write_failed_path, "%s",
                  state.write_failed_path.c_str());
    ReleaseSplit(state, rc == KVX_ERROR_CANCELLED || rc == KVX_ERROR_WRITE);
    return rc;
}

}  // namespace

void kvx_set_progress_callback(kvx_progress_fn fn, void* user) {
    g_progress = fn;
    g_progress_user = fn ? user : nullptr;
}

const kvx_split_stats* kvx_last_split_stats() {
    return &g_stats;
}

// Earliest start of any slot, or -1 when no slot has one. Starts of -1, 400, 250, -1, 900 give
// 250: the -1 entries are skipped, 400 is taken first, 250 replaces it and 900 does not.
int64_t kvx_clock_zero_ms(const kvx_split_stats* stats) {
    int64_t zero = -1;
    for (int64_t start : stats->start_ms)
        if (start >= 0 && (zero < 0 || start < zero)) zero = start;
    return zero;
}

bool kvx_any_picture(const kvx_split_stats* stats) {
    // Slot 0 is the sound file, so the search begins at 1.
    for (int slot = 1; slot < 5; ++slot)
        if (stats->pictures[slot] != 0) return true;
    return false;
}

int kvx_split_streams(kvx_file* input, const char* folder) {
    if (input == nullptr || folder == nullptr) return KVX_ERROR_INTERNAL;
    return RunSplit(input, folder);
}

// Changes the input record: if the header declares 1000 packets and the file holds 640 whole ones,
// its count becomes 640.
int kvx_salvage_streams(kvx_file* input, const char* folder) {
    if (input == nullptr || folder == nullptr) return KVX_ERROR_INTERNAL;
    return RunSplit(input, folder, true);
}

int kvx_check_streams(kvx_file* input) {
    if (input == nullptr) return KVX_ERROR_INTERNAL;
    return RunSplit(input, nullptr);
}

int kvx_split_recording(const char* folder, int /*reserved*/) {
    // A refused claim returns without kvx_end_split, which would end the claim of the run in
    // progress; past this line every path must reach it.
    if (!kvx_claim_split()) return KVX_ERROR_BUSY;
    int rc = g_current_recording == nullptr ? KVX_ERROR_INTERNAL
                                            : kvx_split_streams(g_current_recording, folder);
    kvx_end_split();
    return rc;
}

int kvx_salvage_recording(const char* folder, int /*reserved*/) {
    if (!kvx_claim_split()) return KVX_ERROR_BUSY;
    int rc = g_current_recording == nullptr ? KVX_ERROR_INTERNAL
                                            : kvx_salvage_streams(g_current_recording, folder);
    kvx_end_split();
    return rc;
}
