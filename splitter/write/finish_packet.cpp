// Completing an output packet: times, padding, payload header fields, the
// one-time VO/VOL insertion, and writing it to its channel file.
#include <cstring>

#include "splitter/write/byte_put.h"
#include "splitter/write/file_write.h"
#include "splitter/write/kvx_writers.h"

using namespace kvx_write_detail;

namespace {

constexpr uint32_t kRebaseTarget = 650;  // ms: a channel's first packet is sent at this time
constexpr uint32_t kMaxAudioOffsets = KVX_AUDIO_OFFSET_TABLE / 4;
constexpr uint8_t kSoundStream = 1;
constexpr uint32_t kSingleFormSaving = 3;  // payload flags byte and payload length u16

// Send time of a packet whose reference payload has presentation time `pts`;
// the first packet of a file may shift every later time of that file.
uint32_t SendTime(kvx_file* file, uint32_t pts) {
    if (file->data_packets_count == 1) {
        if (pts < kRebaseTarget) return pts;
        file->time_rebased = 1;
        file->time_rebase_ms = pts - kRebaseTarget;
        return kRebaseTarget;
    }
    return file->time_rebased ? pts - file->time_rebase_ms : pts;
}

// Normal mode: the first payload. AV-sync mode: the first video payload.
uint32_t ReferencePayload(const kvx_packet* packet, bool av_sync) {
    if (!av_sync) return 0;
    for (uint32_t i = 0; i < packet->payload_count; ++i) {
        if (packet->payloads[i].stream_number != kSoundStream) return i;
    }
    return 0;
}

void RecordAudioOffset(kvx_file* file, uint64_t offset) {
    if (file->audio_offsets == nullptr || file->audio_offset_count >= kMaxAudioOffsets) return;
    PutU32BigEndian(file->audio_offsets + 4ull * file->audio_offset_count,
                    static_cast<uint32_t>(offset));
    ++file->audio_offset_count;
}

struct PacketTimes {
    uint32_t send;
    uint16_t duration;
};

// Fills the payload headers and works out the packet's times.
PacketTimes PatchPayloads(kvx_file* file, kvx_packet* packet, bool av_sync, bool insert_vol,
                          uint64_t running) {
    uint8_t* data = packet->data;
    const uint32_t n = packet->payload_count;
    const kvx_payload* payloads = packet->payloads;
    PacketTimes times{SendTime(file, payloads[ReferencePayload(packet, av_sync)].presentation_time),
                      0};
    uint32_t last_video_pts = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const kvx_payload& p = payloads[i];
        uint8_t* header = data + (p.header - data);
        if (p.stream_number != kSoundStream) last_video_pts = p.presentation_time;
        if (i + 1 == n) {
            uint32_t first_pts = payloads[0].presentation_time;
            if (last_video_pts != 0) {
                times.duration = static_cast<uint16_t>(last_video_pts - first_pts);
            } else {
                times.duration = static_cast<uint16_t>(p.presentation_time - first_pts);
                times.send = SendTime(file, first_pts);
            }
            file->send_duration = uint64_t{times.send} + times.duration;
        }
        PutU32(header + 2, p.media_object_offset);
        if (p.stream_number == kSoundStream && i > 0) RecordAudioOffset(file, running);
        uint32_t object_size = p.media_object_size;
        uint32_t length = p.data_length;
        if (insert_vol && i == 0) {
            object_size += KVX_VOL_HEADER_SIZE;
            length += KVX_VOL_HEADER_SIZE;
        }
        running += uint64_t{length} + KVX_PAYLOAD_HEADER;
        uint32_t shift = file->time_rebased ? file->time_rebase_ms : 0;
        PutU32(header + 11, static_cast<uint32_t>(p.presentation_time + file->preroll - shift));
        PutU32(header + 7, object_size);
        PutU16(header + 15, static_cast<uint16_t>(length));
    }
    PutU32(data + 4, times.send);
    PutU16(data + 8, times.duration);
    return times;
}

// Lays the packet out in its own buffer as it goes to the file, so that it
// leaves in one piece: the single-payload form drops byte 10 and the
// payload length and ends with three bytes from the first payload's data;
// the VO/VOL header goes behind the first payload header.
void ComposePacket(uint8_t* d, uint32_t n, uint32_t p, bool insert_vol, const uint8_t* vol_header) {
    const uint32_t vol = insert_vol ? KVX_VOL_HEADER_SIZE : 0;
    constexpr uint32_t kData = KVX_PACKET_HEADER + KVX_PAYLOAD_HEADER;  // first payload's data
    constexpr uint32_t kSingleHeaders = kData - kSingleFormSaving;
    if (n == 1) {
        uint8_t tail[kSingleFormSaving];
        std::memcpy(tail, d + kData, kSingleFormSaving);
        std::memmove(d + 10, d + 11, 15);
        std::memmove(d + kSingleHeaders + vol, d + kData, p - kData - vol);
        if (vol != 0) std::memcpy(d + kSingleHeaders, vol_header, vol);
        std::memcpy(d + p - kSingleFormSaving, tail, kSingleFormSaving);
        return;
    }
    if (vol == 0) return;
    std::memmove(d + kData + vol, d + kData, p - kData - vol);
    std::memcpy(d + kData, vol_header, vol);
}

}  // namespace

int kvx_finish_packet(int slot, kvx_file* file, kvx_packet* packet, bool av_sync, bool insert_vol,
                      const uint8_t* vol_header) {
    if (file == nullptr || packet == nullptr || packet->data == nullptr) return 0;
    if (vol_header == nullptr) insert_vol = false;
    const uint32_t p = file->packet_size;
    if (p > packet->data_size || p < 64) return 0;
    uint8_t* d = packet->data;
    const uint32_t used = packet->used > KVX_PACKET_HEADER ? packet->used : KVX_PACKET_HEADER;
    const uint32_t placed = used - KVX_PACKET_HEADER;
    const uint32_t vol = insert_vol ? KVX_VOL_HEADER_SIZE : 0;

    // The padding is zeros whatever the buffer held before.
    std::memset(d + used, 0, p > used ? p - used : 0);
    d[0] |= 1;
    uint32_t padding =
        placed + KVX_PACKET_HEADER + vol >= p ? 0 : p - placed - KVX_PACKET_HEADER - vol;
    const uint32_t n = packet->payload_count;
    if (n == 0) return 0;
    if (n == 1) {
        d[0] &= static_cast<uint8_t>(~1u);
        padding += kSingleFormSaving;
    } else {
        d[10] = static_cast<uint8_t>(0x80 | n);
    }

    const uint64_t offset = file->file_size;
    file->file_size += p;
    file->data_packets_count += 1;
    PacketTimes times =
        PatchPayloads(file, packet, av_sync, insert_vol, offset + KVX_PACKET_HEADER);
    PutU16(d + 2, static_cast<uint16_t>(padding));
    if (kvx_append_time(slot, times.send / 1000.0, times.duration / 1000.0) < 0)
        return KVX_ERROR_OUTOFMEM;
    ComposePacket(d, n, p, insert_vol, vol_header);
    WriteBytes(file, d, p);
    return static_cast<int>(n);
}
