// Decoding the variable-width fields and the payloads of one packet.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "splitter/read/byte_span.h"
#include "splitter/read/kvx_file.h"
#include "splitter/read/kvx_packet.h"

using kvx_detail::ByteSpan;
using kvx_detail::kvx_field_width;

namespace {

// The recorder's payload headers put the media object size here, whatever
// the property flags say.
constexpr uint64_t kObjectSizeAt = 7;
// Object size and presentation time, four bytes each; ParseOnePayload refuses lengths from 2 to 7.
constexpr uint32_t kMinReplicatedLength = 8;
constexpr uint32_t kPresentationTimeAt = 4;  // in the replicated data
constexpr uint16_t kMaxRecords = UINT16_MAX;

// Fragment state fields (see kvx_fragment_state).
uint8_t FragmentStreamByte(const kvx_fragment_state* f) {
    return f->bytes[1];
}
// From bytes[1] on the state mirrors a payload header, so header byte n is at bytes[n + 1]: the
// replicated length, header byte 6, is at 7.
uint8_t FragmentReplicatedLength(const kvx_fragment_state* f) {
    return f->bytes[7];
}
uint32_t FragmentObjectSize(const kvx_fragment_state* f) {
    return kvx_get_u32(f->bytes + 8);
}
uint32_t FragmentPresentationTime(const kvx_fragment_state* f) {
    return kvx_get_u32(f->bytes + 12);
}
uint32_t FragmentCollected(const kvx_fragment_state* f) {
    return kvx_get_u32(f->bytes + 16);
}

// The array begins with room for 64 records while announcing 63; once grown,
// room and capacity agree.
uint32_t RecordRoom(const kvx_packet* packet) {
    return std::max<uint32_t>(packet->payloads_capacity, KVX_PAYLOAD_RECORDS);
}

// Grows geometrically: a packet of tiny payloads can hold thousands, and
// growing one record at a time would copy the array thousands of times.
int EnsureRecords(kvx_packet* packet, uint32_t needed) {
    if (needed <= RecordRoom(packet)) return 0;
    if (needed > kMaxRecords) return KVX_ERROR_OUTOFMEM;
    // From a room of 64, a need for 65 gives 128 records; doubling stops at 65535. realloc may
    // move the array, so no pointer to a record may be kept across this call.
    uint32_t room = std::min<uint32_t>(std::max(needed, 2 * RecordRoom(packet)), kMaxRecords);
    auto* grown =
        static_cast<kvx_payload*>(std::realloc(packet->payloads, room * sizeof(kvx_payload)));
    if (grown == nullptr) return KVX_ERROR_OUTOFMEM;
    packet->payloads = grown;
    packet->payloads_capacity = static_cast<uint16_t>(room);
    return 0;
}

// Bytes that were read from `bytes` on: up to the end of the packet buffer
// when `bytes` lies in it, else just the area.
uint64_t ReadableFrom(const uint8_t* bytes, const kvx_packet* packet, uint32_t available) {
    const uint8_t* begin = packet->data;
    // kvx_parse_payloads may be handed bytes outside packet->data; nothing past the area is then
    // known to be readable.
    if (begin != nullptr && bytes >= begin && bytes < begin + packet->data_size)
        return std::max<uint64_t>(available,
                                  static_cast<uint64_t>(begin + packet->data_size - bytes));
    return available;
}

// Built once per packet by kvx_parse_payloads and shared by its payloads; only fragment changes on
// the way.
struct PayloadContext {
    ByteSpan area;
    ByteSpan readable;  // the area plus whatever of the packet follows it
    kvx_packet* packet;
    uint64_t preroll;
    bool multiple;
    uint8_t property_flags;
    const kvx_fragment_state* fragment;  // non-null for a continuation payload
};

// A compressed payload: a run of sub-payloads, each a length byte and data.
int AddCompressed(const PayloadContext& c, const kvx_payload& base, uint64_t at, uint32_t length,
                  uint8_t delta, uint32_t* filled) {
    // The first pass counts the sub-payloads, so that room for all of them is reserved before any
    // is stored. The bytes 2, x, x, 3, x, x, x with a length of 7 take walked to 3 and then to 7,
    // giving two. A length byte that points past the payload's end carries walked beyond length.
    uint64_t walked = 0;
    uint32_t subs = 0;
    while (walked < length) {
        walked += 1 + uint64_t{c.area.u8(at + walked)};
        ++subs;
    }
    if (walked != length) return KVX_ERROR_INVALID_LENGTH;
    int rc = EnsureRecords(c.packet, *filled + subs);
    if (rc < 0) return rc;
    uint64_t sub_at = at;
    for (uint32_t k = 0; k < subs; ++k) {
        kvx_payload record = base;
        record.data_length = c.area.u8(sub_at);
        // Each sub-payload is a whole media object of its own.
        record.media_object_size = record.data_length;
        // With a base of 1000 and a delta of 40, the third sub-payload gets 1080.
        record.presentation_time = base.presentation_time + k * delta;
        record.payload = c.area.at(sub_at + 1);
        c.packet->payloads[(*filled)++] = record;
        sub_at += 1 + uint64_t{record.data_length};
    }
    return 0;
}

// One payload at `pos`. The position after it, or a negative code.
int64_t ParseOnePayload(const PayloadContext& c, uint64_t pos, uint32_t* filled) {
    kvx_payload record{};
    record.header = c.area.at(pos);
    uint8_t stream_byte;
    // A continuation takes its stream byte and object size from the saved state instead of from
    // the packet.
    if (c.fragment != nullptr) {
        stream_byte = FragmentStreamByte(c.fragment);
        record.media_object_size = FragmentObjectSize(c.fragment);
    } else {
        stream_byte = c.area.u8(pos);
        // Checked against the readable bytes because a very short payload can end the area before
        // these four bytes do, and the read then runs into the padding. For a compressed payload
        // AddCompressed replaces the value anyway.
        if (!c.readable.fits(pos + kObjectSizeAt, 4)) return KVX_ERROR_INVALID_LENGTH;
        record.media_object_size = c.readable.u32(pos + kObjectSizeAt);
    }
    record.stream_number = stream_byte & 0x7F;
    record.key_frame = stream_byte >> 7;

    // These fields are parsed for a continuation too, because their widths decide where the next
    // part starts. Its offset and replicated length are then replaced, while the object number
    // stays as read.
    int n = kvx_parse_payload_lengths(c.area.at(pos + 1), &record, c.property_flags,
                                      static_cast<uint32_t>(c.area.size() - pos - 1));
    if (n < 0) return n;
    uint64_t at = pos + 1 + static_cast<uint64_t>(n);
    if (c.fragment != nullptr) {
        record.media_object_offset = FragmentCollected(c.fragment);
        record.replicated_length = FragmentReplicatedLength(c.fragment);
    }

    bool compressed = false;
    uint8_t delta = 0;
    // The replicated length picks the form: 8 or more is replicated data with the time at byte 4,
    // 1 marks a compressed payload, and 0 leaves just the packet's send time.
    if (record.replicated_length >= 2) {
        if (record.replicated_length < kMinReplicatedLength ||
            !c.area.fits(at, record.replicated_length))
            return KVX_ERROR_INVALID_LENGTH;
        record.replicated_data = c.area.at(at);
        record.presentation_time = c.fragment ? FragmentPresentationTime(c.fragment)
                                              : c.area.u32(at + kPresentationTimeAt);
        at += record.replicated_length;
    } else if (record.replicated_length == 1) {
        if (!c.area.fits(at, 1)) return KVX_ERROR_INVALID_LENGTH;
        compressed = true;
        delta = c.area.u8(at);
        at += 1;
        // In a compressed payload the offset field holds the presentation time, so it is moved
        // over and the offset cleared. The single replicated byte is the time step between
        // sub-payloads.
        record.presentation_time = record.media_object_offset;
        record.media_object_offset = 0;
        record.media_object_number = 0;
        record.replicated_data = nullptr;
    } else {
        record.presentation_time = c.packet->send_time;
    }
    // Times inside the preroll become 0 rather than wrapping: with a preroll of 3000, 3040 gives
    // 40 and 2000 gives 0. The cast loses nothing, as the preroll is below a 32-bit value in that
    // branch.
    record.presentation_time = c.preroll < record.presentation_time
                                   ? record.presentation_time - static_cast<uint32_t>(c.preroll)
                                   : 0;

    uint64_t length;
    if (c.multiple) {
        if (!c.area.fits(at, 2)) return KVX_ERROR_INVALID_LENGTH;
        if (c.fragment != nullptr) {
            // The packet's own length field is skipped and the rest of the object is expected
            // instead: 10000 bytes with 7000 collected leave 3000.
            int64_t missing =
                int64_t{FragmentObjectSize(c.fragment)} - FragmentCollected(c.fragment);
            if (missing < 0) return KVX_ERROR_INVALID_LENGTH;
            length = static_cast<uint64_t>(missing);
        } else {
            length = c.area.u16(at);
        }
        at += 2;
    } else {
        // A lone payload has no length field and takes the rest of the area.
        length = c.area.size() - at;
    }
    if (!c.area.fits(at, length)) return KVX_ERROR_INVALID_LENGTH;
    record.data_length = static_cast<uint32_t>(length);

    if (compressed) {
        int rc = AddCompressed(c, record, at, record.data_length, delta, filled);
        if (rc < 0) return rc;
    } else {
        int rc = EnsureRecords(c.packet, *filled + 1);
        if (rc < 0) return rc;
        record.payload = c.area.at(at);
        c.packet->payloads[(*filled)++] = record;
    }
    // Lies past pos by at least the stream byte, so the caller's loop moves on even when a payload
    // is empty.
    return static_cast<int64_t>(at + length);
}

}  // namespace

// The type bits and the fields come in different orders: from low to high the bits cover sequence,
// padding and length, while the bytes hold length, sequence and padding. Widths of 0, 0 and 2 need
// 8 bytes in all.
int kvx_parse_packet_lengths(const uint8_t* bytes, kvx_packet* packet, uint8_t length_type_flags,
                             uint32_t available) {
    if (packet == nullptr) return KVX_ERROR_INTERNAL;
    unsigned length_width = kvx_field_width(length_type_flags >> 5);
    unsigned sequence_width = kvx_field_width(length_type_flags >> 1);
    unsigned padding_width = kvx_field_width(length_type_flags >> 3);
    unsigned need = length_width + sequence_width + padding_width + 6;  // + send time, duration
    if (bytes == nullptr || available < need) return KVX_ERROR_INVALID_LENGTH;
    ByteSpan b(bytes, available);
    uint64_t at = 0;
    packet->length = b.uint_of_width(at, length_width);
    at += length_width;
    packet->sequence = b.uint_of_width(at, sequence_width);
    at += sequence_width;
    packet->padding_length = b.uint_of_width(at, padding_width);
    at += padding_width;
    packet->send_time = b.u32(at);
    packet->duration = b.u16(at + 4);
    return static_cast<int>(need);
}

// The fields follow one another as object number, offset and replicated length, with their type
// bits at 4-5, 2-3 and 0-1. Widths of 1, 4 and 1 take 6 bytes, which together with the stream byte
// puts the object size at kObjectSizeAt.
int kvx_parse_payload_lengths(const uint8_t* bytes, kvx_payload* payload, uint8_t property_flags,
                              uint32_t available) {
    if (payload == nullptr) return KVX_ERROR_INTERNAL;
    unsigned number_width = kvx_field_width(property_flags >> 4);
    unsigned offset_width = kvx_field_width(property_flags >> 2);
    unsigned replicated_width = kvx_field_width(property_flags);
    unsigned need = number_width + offset_width + replicated_width;
    if (available < need || (need > 0 && bytes == nullptr)) return KVX_ERROR_INVALID_LENGTH;
    ByteSpan b(bytes, available);
    payload->media_object_number = b.uint_of_width(0, number_width);
    payload->media_object_offset = b.uint_of_width(number_width, offset_width);
    payload->replicated_length = b.uint_of_width(number_width + offset_width, replicated_width);
    return static_cast<int>(need);
}

int kvx_parse_payloads(bool continuing, const uint8_t* bytes, kvx_packet* packet, uint64_t preroll,
                       bool multiple, uint8_t property_flags, uint32_t available,
                       const kvx_fragment_state* fragment) {
    if (packet == nullptr || packet->payloads == nullptr || (available > 0 && bytes == nullptr))
        return KVX_ERROR_INTERNAL;
    if (continuing && fragment == nullptr) return KVX_ERROR_INTERNAL;
    PayloadContext c{ByteSpan(bytes, available),
                     ByteSpan(bytes, ReadableFrom(bytes, packet, available)),
                     packet,
                     preroll,
                     multiple,
                     property_flags,
                     continuing ? fragment : nullptr};
    uint32_t filled = 0;
    uint64_t pos = 0;
    // A successful run ends exactly at available, since ParseOnePayload refuses data that goes
    // past the area. An empty area gives no records and returns 0.
    while (pos < available) {
        int64_t next = ParseOnePayload(c, pos, &filled);
        if (next < 0) return static_cast<int>(next);
        pos = static_cast<uint64_t>(next);
        c.fragment = nullptr;  // only a packet's first payload continues an object
    }
    // EnsureRecords caps the records at 65535, so the cast loses nothing.
    packet->payload_count = static_cast<uint16_t>(filled);
    return static_cast<int>(pos);
}
