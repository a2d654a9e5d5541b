// Placing complete objects: sound conversion, the WAV data, and packing into
// each channel's 32768-byte packets.
#include <algorithm>
#include <cstring>
#include <new>

#include "splitter/write/split_state.h"

namespace kvx_write_detail {

namespace {

constexpr uint8_t kSoundStream = 1;
constexpr uint32_t kMaxPayloads = KVX_PAYLOAD_CAPACITY;

void NoteTime(SplitState& state, int slot, int64_t pts) {
    state.first_time[slot] = std::min(state.first_time[slot], pts);
}

// How long after its object's time the first whole block begins: the
// object's bytes before its marker at the stream's rate.
int64_t FirstBlockDelay(const SplitState& state) {
    if (state.sound_stream_rate == 0) return 0;
    const uint64_t bytes = state.converter.first_marker_offset();
    return static_cast<int64_t>(bytes * 1000 / state.sound_stream_rate);
}

// Converts a sound object in place of its data; false when nothing of it
// is left (no whole block yet, or no marker met so far).
int ConvertSound(SplitState& state, int slot, MediaObject& object, bool* empty) {
    kvx_file* file = state.channel_file[slot];
    try {
        state.sound_buffer.resize(state.converter.OutputRoom(object.size));
    } catch (const std::bad_alloc&) {
        return KVX_ERROR_OUTOFMEM;
    }
    uint32_t n = state.converter.Convert(object.data, object.size, state.sound_buffer.data(),
                                         &file->audio_started);
    object.record.media_object_size = object.record.media_object_size - object.size + n;
    object.data = state.sound_buffer.data();
    object.size = n;
    *empty = n == 0;
    return KVX_SUCCESS;
}

// `length` bytes from `offset` of the object's data into `out`.
void CopyObjectBytes(const MediaObject& object, uint32_t offset, uint32_t length, uint8_t* out) {
    if (object.pieces == nullptr) {
        std::memcpy(out, object.data + offset, length);
        return;
    }
    for (const ObjectPiece& piece : *object.pieces) {
        if (length == 0) return;
        if (offset >= piece.size) {
            offset -= piece.size;
            continue;
        }
        const uint32_t n = std::min(length, piece.size - offset);
        std::memcpy(out, piece.bytes + offset, n);
        out += n;
        length -= n;
        offset = 0;
    }
}

// One payload of `length` bytes from `offset` of the object. `shift` is 19
// for the later fragments of an object that received the VO/VOL header.
void AppendPayload(SplitState& state, int slot, const MediaObject& object, uint32_t offset,
                   uint32_t length, uint32_t shift) {
    kvx_packet* packet = state.channel_packet[slot];
    uint8_t* at = packet->data + packet->used;
    std::memcpy(at, object.header, KVX_PAYLOAD_HEADER);
    CopyObjectBytes(object, offset, length, at + KVX_PAYLOAD_HEADER);
    kvx_payload record = object.record;
    record.media_object_offset = object.record.media_object_offset + offset + shift;
    record.media_object_size = object.record.media_object_size + shift;
    record.data_length = length;
    record.header = at;
    record.payload = at + KVX_PAYLOAD_HEADER;
    packet->payloads[packet->payload_count++] = record;
    packet->used += KVX_PAYLOAD_HEADER + length;
}

// Spreads an object that does not fit over as many packets as it needs.
int PackSplit(SplitState& state, int slot, const MediaObject& object, uint64_t placed_bytes,
              uint32_t reserve) {
    const uint32_t p = state.packet_size;
    const uint32_t full = p - KVX_PACKET_HEADER - KVX_PAYLOAD_HEADER;
    const uint64_t taken = placed_bytes + KVX_PACKET_HEADER + reserve;
    const uint64_t room = taken < p ? p - taken : 0;
    uint32_t done = 0;
    const bool first_in_packet = state.channel_packet[slot]->payload_count == 0;
    if (room > KVX_PAYLOAD_HEADER) {
        done = static_cast<uint32_t>(room - KVX_PAYLOAD_HEADER);
        AppendPayload(state, slot, object, 0, done, 0);
    }
    // When this fragment opens the packet, the pending header goes in front
    // of it: the rest of the object lies 19 bytes further on.
    const uint32_t shift = reserve != 0 && first_in_packet && done != 0 ? KVX_VOL_HEADER_SIZE : 0;
    int rc = HandOver(state, slot);
    if (rc < 0) return rc;
    StartPacket(state, slot);
    while (object.size - done > full) {
        AppendPayload(state, slot, object, done, full, shift);
        done += full;
        if ((rc = HandOver(state, slot)) < 0) return rc;
        StartPacket(state, slot);
    }
    AppendPayload(state, slot, object, done, object.size - done, shift);
    return KVX_SUCCESS;
}

int Pack(SplitState& state, int slot, const MediaObject& object) {
    const kvx_packet* packet = state.channel_packet[slot];
    const uint64_t p = state.packet_size;
    const uint64_t placed = packet->used - KVX_PACKET_HEADER;
    const uint32_t reserve = state.channel_file[slot]->vol_pending ? KVX_VOL_HEADER_SIZE : 0;
    const uint64_t whole = placed + object.size + KVX_PAYLOAD_HEADER + reserve;
    if (whole < p - KVX_PACKET_HEADER) {
        AppendPayload(state, slot, object, 0, object.size, 0);
        const bool sound_whole =
            object.record.stream_number == kSoundStream && object.from_one_payload;
        if (sound_whole || state.channel_packet[slot]->payload_count >= kMaxPayloads)
            return HandOver(state, slot);
        return KVX_SUCCESS;
    }
    if (whole == p - KVX_PACKET_HEADER) {
        AppendPayload(state, slot, object, 0, object.size, 0);
        return HandOver(state, slot);
    }
    return PackSplit(state, slot, object, placed, reserve);
}

}  // namespace

void StartPacket(SplitState& state, int slot) {
    kvx_packet* packet = state.channel_packet[slot];
    const uint8_t* header =
        state.packet_template != nullptr ? state.packet_template : state.input_packet->data;
    std::memcpy(packet->data, header, KVX_PACKET_HEADER);
    packet->used = KVX_PACKET_HEADER;
}

int HandOver(SplitState& state, int slot) {
    kvx_file* file = state.channel_file[slot];
    kvx_packet* packet = state.channel_packet[slot];
    int n = kvx_finish_packet(slot, file, packet, state.av_sync, file->vol_pending != 0,
                              state.vol_header);
    if (n < 0) return n;
    if (n > 0) file->vol_pending = 0;
    state.sink[slot].Aim();  // the next packet goes behind the one just written
    // The record is cleared, its bytes are not: the next packet overwrites
    // what it fills and kvx_finish_packet zeroes the rest.
    uint8_t* data = packet->data;
    packet->data = nullptr;
    kvx_packet_reset(packet, file, false);
    packet->data = data;
    return KVX_SUCCESS;
}

int DeliverObject(SplitState& state, int slot, MediaObject& object) {
    const int64_t pts = object.record.presentation_time;
    if (object.record.stream_number != kSoundStream) {
        NoteTime(state, slot, pts);
        state.last_picture[slot] = std::max(state.last_picture[slot], pts);
        ++state.pictures[slot];
        state.activity.Add(slot, object.record.presentation_time, object.size,
                           object.record.key_frame != 0);
        return state.writing ? Pack(state, slot, object) : KVX_SUCCESS;
    }
    // A check converts the sound too: only that tells whether any is kept.
    bool empty = false;
    const bool was_started = state.channel_file[slot]->audio_started != 0;
    int rc = ConvertSound(state, slot, object, &empty);
    if (rc < 0) return rc;
    if (!state.av_sync && !was_started && state.channel_file[slot]->audio_started != 0)
        NoteTime(state, slot, pts + FirstBlockDelay(state));
    if (empty) return rc;
    // An AV-sync channel file holds the sound objects as they came.
    if (state.av_sync) NoteTime(state, slot, pts);
    ++state.sound_objects;
    if (!state.writing) return KVX_SUCCESS;
    if (!state.av_sync) {
        kvx_write_sound(state.channel_file[0], object.data, object.size);
        return KVX_SUCCESS;
    }
    return Pack(state, slot, object);
}

}  // namespace kvx_write_detail
