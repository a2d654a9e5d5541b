// Salvaging an interrupted recording: the file ends before the packet count
// of its header, its last packet is partial, or the header still holds the
// counts of a recording that was never finished. Only whole packets are
// read, and the first packet that does not parse or route ends the data.
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "splitter/write/split_state.h"

namespace kvx_write_detail {

namespace {

constexpr uint64_t kUnitsPerMillisecond = 10000;  // 100 ns units
constexpr uint64_t kUnknown = UINT64_MAX;

// Whole packets between the first packet and the end of the file; kUnknown
// when the file's size cannot be had.
uint64_t WholePacketsInFile(const kvx_file* input) {
    if (input->filename == nullptr || input->iostream.opaque == nullptr || input->packet_size == 0)
        return kUnknown;
    struct stat info {};
    if (fstat(fileno(static_cast<FILE*>(input->iostream.opaque)), &info) != 0) return kUnknown;
    const uint64_t size = static_cast<uint64_t>(info.st_size);
    return size > input->position ? (size - input->position) / input->packet_size : 0;
}

}  // namespace

void PrepareSalvage(kvx_file* input, kvx_split_stats* stats) {
    stats->salvaged = 1;
    stats->declared_packets = input->data_packets_count;
    stats->declared_ms = input->send_duration / kUnitsPerMillisecond;
    const uint64_t whole = WholePacketsInFile(input);
    // A header never finished gives no count: every whole packet is the data.
    if (input->data_packets_count == 0)
        input->data_packets_count = whole;
    else
        input->data_packets_count = std::min(input->data_packets_count, whole);
}

bool EndsSalvagedData(int code) {
    switch (code) {
        case KVX_ERROR_EOF:
        case KVX_ERROR_READ:
        case KVX_ERROR_INVALID_LENGTH:
        case KVX_ERROR_INVALID_VALUE:
        case KVX_ERROR_INVALID_MULTIPAYLOAD_SIZE:
        case KVX_ERROR_INVALID_STREAM_NUMBER:
        case KVX_ERROR_INVALID_PAYLOAD_HEADER:
            return true;
        default:
            return false;
    }
}

void NoteSalvagedPacket(SplitState& state) {
    const kvx_packet* packet = state.input_packet;
    const uint64_t end = uint64_t{packet->send_time} + packet->duration;
    state.data_end_ms = std::max(state.data_end_ms, end);
}

void EndSalvage(SplitState& state, kvx_split_stats* stats) {
    const bool all_there =
        stats->declared_packets != 0 && state.packet_index == stats->declared_packets;
    if (state.data_end == KVX_SUCCESS && !all_there) state.data_end = KVX_ERROR_EOF;
    stats->data_end = state.data_end;
    stats->salvaged_ms = state.data_end_ms;
    if (all_there) return;
    // The sound file's byte rate is its data over the recording's length:
    // the length of what is there, not what the header promised.
    state.input->send_duration = state.data_end_ms * kUnitsPerMillisecond;
    if (state.channel_file[0] != nullptr)
        state.channel_file[0]->send_duration = state.input->send_duration;
}

}  // namespace kvx_write_detail
