// Routing the payloads of one input packet: which channel takes them, the
// wait for each channel's first key frame, and objects collected from
// fragments.
#include <algorithm>
#include <cstring>
#include <new>

#include "splitter/write/byte_put.h"
#include "splitter/write/split_state.h"

namespace kvx_write_detail {

namespace {

constexpr uint8_t kSoundStream = 1;
constexpr uint32_t kMultiHeader = 17;
constexpr uint32_t kSingleHeader = 15;
constexpr uint32_t kReserveLimit = 4u << 20;

struct PayloadContext {
    bool multiple;        // the input packet holds several payloads
    bool last_in_packet;  // no payload of this packet follows
    bool last_packet;     // the recording's last packet
};

// The payload's header bytes, zero-extended to the 17-byte layout; never
// reads past the packet.
void CopyHeader(const SplitState& state, const kvx_payload& p, uint32_t h, uint8_t* out) {
    std::memset(out, 0, KVX_PAYLOAD_HEADER);
    const uint8_t* begin = state.input_packet->data;
    const uint8_t* end = begin + state.input_packet->data_size;
    if (p.header == nullptr || p.header < begin || p.header >= end) return;
    uint64_t n = static_cast<uint64_t>(end - p.header);
    std::memcpy(out, p.header, n < h ? n : h);
}

bool SoundOpen(const SplitState& state) {
    if (state.owner_slot != 0) return state.channel_file[state.owner_slot]->keyframe_seen != 0;
    return state.any_keyframe;  // no owner channel: the first key frame of any channel
}

// Decides the slot of a payload not continuing an object; false to skip it.
bool SelectSlot(SplitState& state, const kvx_payload& p, const PayloadContext& ctx, int* slot) {
    if (p.stream_number == kSoundStream) {
        if (state.av_sync) {
            if (state.owner_slot == 0 || !SoundOpen(state)) return false;
            *slot = state.owner_slot;
        } else {
            if (state.channel_file[0] == nullptr || !SoundOpen(state)) return false;
            *slot = 0;
        }
        return true;
    }
    *slot = p.stream_number - 1;
    if (state.only_slot != 0 && *slot != state.only_slot) return false;
    const int64_t pts = p.presentation_time;
    if (pts < state.keep_from_ms || pts > state.keep_to_ms) return false;
    kvx_file* file = state.channel_file[*slot];
    if (file->keyframe_seen) return true;
    if (!p.key_frame) return false;
    if (p.data_length < p.media_object_size && !ctx.last_in_packet) return false;
    file->keyframe_seen = 1;
    state.any_keyframe = true;
    const bool has_vol = p.data_length >= KVX_VOL_HEADER_SIZE && p.payload != nullptr &&
                         std::memcmp(p.payload, state.vol_header, KVX_VOL_HEADER_SIZE) == 0;
    file->vol_pending = has_vol ? 0 : 1;
    return true;
}

int AppendToObject(SplitState& state, const uint8_t* bytes, uint32_t n) {
    try {
        // Noted where it lies while the input's packets stay put; copied otherwise.
        if (state.pieces_in_place)
            state.object_pieces.push_back({bytes, n});
        else
            state.object_buffer.insert(state.object_buffer.end(), bytes, bytes + n);
    } catch (const std::bad_alloc&) {
        return KVX_ERROR_OUTOFMEM;
    }
    state.object_collected += n;
    PutU32(state.fragment.bytes + 16, state.object_collected);
    return KVX_SUCCESS;
}

void EndCollecting(SplitState& state) {
    std::vector<uint8_t>().swap(state.object_buffer);
    state.object_pieces.clear();
    std::memset(&state.fragment, 0, sizeof state.fragment);
    state.collecting = false;
}

int BeginCollecting(SplitState& state, int slot, const kvx_payload& p, uint32_t h) {
    state.first_record = p;
    state.object_size = p.media_object_size;
    state.object_collected = 0;
    state.target = slot;
    uint8_t header[KVX_PAYLOAD_HEADER];
    CopyHeader(state, p, h, header);
    state.fragment.bytes[0] = static_cast<uint8_t>(h);
    std::memcpy(state.fragment.bytes + 1, header, 15);
    state.collecting = true;
    try {
        // Room for a usual frame up front, when its bytes are copied; a
        // claimed size is not trusted further.
        if (!state.pieces_in_place)
            state.object_buffer.reserve(KVX_PAYLOAD_HEADER +
                                        std::min<uint32_t>(state.object_size, kReserveLimit));
        state.object_buffer.assign(header, header + KVX_PAYLOAD_HEADER);
    } catch (const std::bad_alloc&) {
        return KVX_ERROR_OUTOFMEM;
    }
    return AppendToObject(state, p.payload, p.data_length);
}

// The bytes copied before the pieces (when a refill came in between) as the
// first piece.
int PutCopiedBytesFirst(SplitState& state) {
    const size_t copied = state.object_buffer.size() - KVX_PAYLOAD_HEADER;
    if (copied == 0) return KVX_SUCCESS;
    try {
        state.object_pieces.insert(
            state.object_pieces.begin(),
            {state.object_buffer.data() + KVX_PAYLOAD_HEADER, static_cast<uint32_t>(copied)});
    } catch (const std::bad_alloc&) {
        return KVX_ERROR_OUTOFMEM;
    }
    return KVX_SUCCESS;
}

int ContinueObject(SplitState& state, const kvx_payload& p, const PayloadContext& ctx) {
    if (p.media_object_size != state.object_size) return KVX_ERROR_INVALID_MULTIPAYLOAD_SIZE;
    uint32_t n = p.data_length;
    const uint32_t missing = state.object_size - state.object_collected;
    if (n > missing) {
        // Only the recording's very last packet may bring more than the object needs.
        if (!ctx.last_packet || ctx.multiple) return KVX_ERROR_INVALID_MULTIPAYLOAD_SIZE;
        n = missing;
    }
    int rc = AppendToObject(state, p.payload, n);
    if (rc < 0 || state.object_collected < state.object_size) return rc;

    MediaObject object{};
    std::memcpy(object.header, state.object_buffer.data(), KVX_PAYLOAD_HEADER);
    object.record = state.first_record;
    object.size = state.object_size;
    object.from_one_payload = false;
    // Sound is converted from one run of bytes; pictures are packed from
    // the pieces where they lie.
    if (state.first_record.stream_number == kSoundStream) rc = KeepCollectedBytes(state);
    if (rc < 0) return rc;
    if (state.object_pieces.empty()) {
        object.data = state.object_buffer.data() + KVX_PAYLOAD_HEADER;
    } else {
        if ((rc = PutCopiedBytesFirst(state)) < 0) return rc;
        object.pieces = &state.object_pieces;
    }
    rc = DeliverObject(state, state.target, object);
    EndCollecting(state);
    return rc;
}

int TakePayload(SplitState& state, const kvx_payload& p, const PayloadContext& ctx) {
    int slot = 0;
    if (!SelectSlot(state, p, ctx, &slot)) return KVX_SUCCESS;
    if (state.channel_packet[slot] != nullptr && state.channel_packet[slot]->payload_count == 0)
        StartPacket(state, slot);
    const uint32_t h = ctx.multiple ? kMultiHeader : kSingleHeader;
    if (p.media_object_size == p.data_length) {
        MediaObject object{};
        CopyHeader(state, p, h, object.header);
        object.record = p;
        object.data = p.payload;
        object.size = p.data_length;
        object.from_one_payload = true;
        return DeliverObject(state, slot, object);
    }
    if (p.media_object_size < p.data_length) return KVX_ERROR_INVALID_MULTIPAYLOAD_SIZE;
    return BeginCollecting(state, slot, p, h);
}

int SplitPayload(SplitState& state, const kvx_payload& p, const PayloadContext& ctx) {
    int rc = kvx_check_payload(&p);
    if (rc < 0) return rc;
    if (state.collecting) return ContinueObject(state, p, ctx);
    return TakePayload(state, p, ctx);
}

void Tally(SplitState& state, const kvx_payload& p) {
    kvx_stream_tally& t = state.tally[p.stream_number % KVX_MAX_STREAMS];
    ++t.payloads;
    t.bytes += p.data_length;
    if (p.media_object_offset != 0) return;
    ++t.objects;
    if (p.key_frame) ++t.key_objects;
}

}  // namespace

int KeepCollectedBytes(SplitState& state) {
    if (!state.collecting) return KVX_SUCCESS;
    try {
        for (const ObjectPiece& piece : state.object_pieces)
            state.object_buffer.insert(state.object_buffer.end(), piece.bytes,
                                       piece.bytes + piece.size);
    } catch (const std::bad_alloc&) {
        return KVX_ERROR_OUTOFMEM;
    }
    state.object_pieces.clear();
    return KVX_SUCCESS;
}

int SplitPacket(SplitState& state) {
    const kvx_packet* packet = state.input_packet;
    PayloadContext ctx{};
    ctx.multiple = (packet->length_type_flags & 1) != 0;
    ctx.last_packet = state.packet_index + 1 >= state.input->data_packets_count;
    const uint32_t h = ctx.multiple ? kMultiHeader : kSingleHeader;
    // The recorder's fixed layout says where its payloads end; the decoded
    // count bounds that for packets laid out otherwise.
    uint64_t cursor = uint64_t{packet->padding_length} + (ctx.multiple ? 11 : 10);
    for (uint32_t i = 0; i < packet->payload_count; ++i) {
        const kvx_payload& p = packet->payloads[i];
        const uint64_t next = cursor + p.data_length + h;
        ctx.last_in_packet = next >= state.packet_size || i + 1 == packet->payload_count;
        Tally(state, p);
        int rc = SplitPayload(state, p, ctx);
        if (rc < 0) return rc;
        cursor = next;
        if (cursor >= state.packet_size) break;
    }
    return KVX_SUCCESS;
}

}  // namespace kvx_write_detail
