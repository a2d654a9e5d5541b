// Packet records: their life cycle and reading one data packet.
#include "splitter/read/kvx_packet.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "splitter/read/byte_span.h"
#include "splitter/read/kvx_file.h"

using kvx_detail::ByteSpan;

namespace {

// Masks for the flags byte that may open a packet. With bit 7 set, the checks in
// SkipErrorCorrection leave 0x82 as the one accepted value: length type 0, no opaque data, length
// 2. With bit 7 clear, the same byte is already the length type flags.
constexpr uint8_t kErrorCorrectionPresent = 0x80;
constexpr uint8_t kOpaqueDataPresent = 0x10;
constexpr uint8_t kErrorCorrectionLengthType = 0x60;
constexpr uint8_t kErrorCorrectionLength = 0x0F;
constexpr uint8_t kMultiplePayloads = 0x01;
constexpr unsigned kPayloadLengthTypeWord = 2;

// Skips the error correction data when present. The position after it, or a
// negative code.
int SkipErrorCorrection(const ByteSpan& pk, kvx_packet* packet) {
    // Cleared first because a packet record is reused, and a packet without error correction must
    // not keep the previous one's pointer.
    packet->ec_length = 0;
    packet->ec_data = nullptr;
    uint8_t flags = pk.u8(0);
    // Position 0 means nothing was consumed, so the caller reads this byte again as the length
    // type flags.
    if (!(flags & kErrorCorrectionPresent)) return 0;
    if ((flags & kErrorCorrectionLengthType) || (flags & kOpaqueDataPresent) ||
        (flags & kErrorCorrectionLength) != 2)
        return KVX_ERROR_INVALID_VALUE;
    if (pk.size() < 3) return KVX_ERROR_INVALID_LENGTH;
    packet->ec_length = 2;
    packet->ec_data = pk.at(1);
    return 3;
}

// A packet shorter than the packet size is padded up to it.
int SettlePacketLength(kvx_packet* packet, uint8_t length_type_flags, uint32_t packet_size) {
    // Type 0 in bits 5-6 means the packet carries no length field, so it fills the whole packet
    // size.
    if (((length_type_flags >> 5) & 3) == 0) packet->length = packet_size;
    // Must come before the subtraction below, which would wrap for a length above the packet size.
    if (packet->length > packet_size) return KVX_ERROR_INVALID_LENGTH;
    // Summed in 64 bits so a huge padding field cannot wrap past the check. With packet size 3200,
    // length 3000 and padding 20, the padding becomes 220 and the length 3200.
    uint64_t padding = uint64_t{packet->padding_length} + (packet_size - packet->length);
    if (padding > packet_size) return KVX_ERROR_INVALID_LENGTH;
    packet->padding_length = static_cast<uint32_t>(padding);
    packet->length = packet_size;
    return 0;
}

// Payload count from the payload flags byte. The count or a negative code.
int ReadPayloadFlags(uint8_t flags) {
    // Six bits give 1 to 63 payloads, which matches KVX_PAYLOAD_CAPACITY. For example 0x83 is
    // three payloads with length type 2, while 0x43 has type 1 and is refused.
    int count = flags & 0x3F;
    if (count == 0 || (flags >> 6) != kPayloadLengthTypeWord) return KVX_ERROR_INVALID_VALUE;
    return count;
}

}  // namespace

kvx_packet* kvx_packet_create(const kvx_file* file) {
    if (file == nullptr) return nullptr;
    auto* packet = static_cast<kvx_packet*>(std::calloc(1, sizeof(kvx_packet)));
    if (packet == nullptr) return nullptr;
    // A packet size of 0 still allocates one byte, so a null result can only mean that memory ran
    // out.
    packet->data = static_cast<uint8_t*>(std::calloc(file->packet_size ? file->packet_size : 1, 1));
    packet->payloads =
        static_cast<kvx_payload*>(std::calloc(KVX_PAYLOAD_RECORDS, sizeof(kvx_payload)));
    if (packet->data == nullptr || packet->payloads == nullptr) {
        // The record came zeroed from calloc, so whichever buffer failed is null and destroy can
        // free both.
        kvx_packet_destroy(packet);
        return nullptr;
    }
    packet->data_size = file->packet_size;
    packet->payloads_capacity = KVX_PAYLOAD_CAPACITY;
    return packet;
}

void kvx_packet_reset(kvx_packet* packet, const kvx_file* /*file*/, bool first_time) {
    if (packet == nullptr) return;
    if (first_time) {
        // Drops the buffer pointers without freeing them, so this is for a record that owns no
        // buffers yet.
        std::memset(packet, 0, sizeof *packet);
        return;
    }
    packet->ec_length = 0;
    packet->ec_data = nullptr;
    packet->length = 0;
    packet->sequence = 0;
    packet->padding_length = 0;
    packet->send_time = 0;
    packet->duration = 0;
    packet->payload_count = 0;
    packet->payload_data_length = 0;
    packet->payload_data = nullptr;
    packet->used = 0;
    packet->length_type_flags = 0;
    if (packet->data != nullptr) std::memset(packet->data, 0, packet->data_size);
    if (packet->payloads != nullptr)
        std::memset(packet->payloads, 0, KVX_PAYLOAD_RECORDS * sizeof(kvx_payload));
    packet->payloads_capacity = KVX_PAYLOAD_CAPACITY;
}

void kvx_packet_destroy(kvx_packet* packet) {
    if (packet == nullptr) return;
    std::free(packet->payloads);
    std::free(packet->data);
    std::free(packet);
}

int kvx_get_packet(kvx_file* file, kvx_packet* packet, bool continuing,
                   const kvx_fragment_state* fragment) {
    if (file == nullptr || packet == nullptr) return KVX_ERROR_INTERNAL;
    // 0 is unambiguous as the end, since a successful read returns the packet size and
    // kvx_read_packet refuses a size of 0.
    if (file->packets_read >= file->data_packets_count) return 0;
    int rc = kvx_read_packet(packet, file, continuing, fragment);
    if (rc < 0) return rc;
    // Position and count advance only after the packet was read and decoded; on an error both keep
    // their old values.
    file->position += file->packet_size;
    file->packets_read += 1;
    return static_cast<int>(file->packet_size);
}

int kvx_check_payload(const kvx_payload* payload) {
    constexpr uint8_t kLastStream = 5;
    constexpr uint32_t kCompressedMarker = 1;  // replicated length of a compressed payload
    if (payload->stream_number == 0 || payload->stream_number > kLastStream)
        return KVX_ERROR_INVALID_STREAM_NUMBER;
    if (payload->replicated_length == kCompressedMarker) return KVX_ERROR_INVALID_PAYLOAD_HEADER;
    return KVX_SUCCESS;
}

int kvx_read_packet(kvx_packet* packet, kvx_file* file, bool continuing,
                    const kvx_fragment_state* fragment) {
    if (packet == nullptr || file == nullptr) return KVX_ERROR_INTERNAL;
    uint32_t size = file->packet_size;
    // The size is passed on and returned as int, where negative values are error codes.
    if (size == 0 || size > INT_MAX) return KVX_ERROR_INVALID_LENGTH;
    if (packet->data == nullptr || packet->data_size < size) {
        // The result goes into a local first, so on failure the packet still owns its old buffer.
        auto* grown = static_cast<uint8_t*>(std::realloc(packet->data, size));
        if (grown == nullptr) return KVX_ERROR_OUTOFMEM;
        packet->data = grown;
        packet->data_size = size;
    }
    int rc = kvx_read_fully(&file->iostream, packet->data, static_cast<int>(size));
    if (rc < 0) return rc;
    return kvx_parse_packet(packet, file, continuing, fragment);
}

int kvx_parse_packet(kvx_packet* packet, const kvx_file* file, bool continuing,
                     const kvx_fragment_state* fragment) {
    if (packet == nullptr || file == nullptr || packet->data == nullptr) return KVX_ERROR_INTERNAL;
    const uint32_t size = file->packet_size;
    if (size == 0 || size > INT_MAX || packet->data_size < size) return KVX_ERROR_INVALID_LENGTH;
    ByteSpan pk(packet->data, size);
    int at = SkipErrorCorrection(pk, packet);
    if (at < 0) return at;
    uint32_t pos = static_cast<uint32_t>(at);
    // Cannot wrap: position 3 is returned only when at least 3 bytes exist, and otherwise the
    // position is 0.
    if (size - pos < 2) return KVX_ERROR_INVALID_LENGTH;
    uint8_t length_type_flags = pk.u8(pos);
    uint8_t property_flags = pk.u8(pos + 1);
    pos += 2;
    packet->length_type_flags = length_type_flags;
    int rc = kvx_parse_packet_lengths(pk.at(pos), packet, length_type_flags, size - pos);
    if (rc < 0) return rc;
    pos += static_cast<uint32_t>(rc);
    // Needs the length and padding fields just decoded, and must run before the padding is used to
    // bound the payloads.
    rc = SettlePacketLength(packet, length_type_flags, size);
    if (rc < 0) return rc;

    bool multiple = length_type_flags & kMultiplePayloads;
    // A packet without the multiple payloads bit has no payload flags byte and holds exactly one
    // payload.
    int count = 1;
    if (multiple) {
        if (size - pos < 1) return KVX_ERROR_INVALID_LENGTH;
        count = ReadPayloadFlags(pk.u8(pos));
        if (count < 0) return count;
        pos += 1;
    }
    // The payloads end where the padding begins.
    if (packet->padding_length > size - pos) return KVX_ERROR_INVALID_LENGTH;
    packet->payload_count = static_cast<uint16_t>(count);
    packet->payload_data = packet->data + pos;
    // This length still includes the padding, whereas the limit handed to kvx_parse_payloads
    // leaves it out.
    packet->payload_data_length = size - pos;
    rc =
        kvx_parse_payloads(continuing && count > 1, packet->payload_data, packet, file->preroll,
                           multiple, property_flags, size - pos - packet->padding_length, fragment);
    if (rc < 0) return rc;
    return static_cast<int>(packet->length);
}
