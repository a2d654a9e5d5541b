// The Extended Stream Properties Object, with an embedded Stream Properties
// Object when the stream is declared there.
#include <cstdlib>

#include "splitter/read/byte_span.h"
#include "splitter/read/kvx_file.h"

using kvx_detail::ByteSpan;

namespace {

constexpr uint64_t kFixedSize = 88;              // object header + 64 fixed bytes
constexpr uint64_t kVariableAt = 64;             // in the object's data
constexpr uint64_t kStreamNameHeader = 4;        // language index u16, name length u16
constexpr uint64_t kExtensionSystemHeader = 22;  // GUID, data size u16, info length u32
constexpr uint64_t kStreamPropertiesMin = 78;

kvx_stream_ext ReadFixedPart(const ByteSpan& d) {
    kvx_stream_ext ext{};
    ext.start_time = d.u64(0);
    ext.end_time = d.u64(8);
    ext.data_bitrate = d.u32(16);
    ext.buffer_size = d.u32(20);
    ext.initial_buffer_fullness = d.u32(24);
    ext.alternate_data_bitrate = d.u32(28);
    ext.alternate_buffer_size = d.u32(32);
    ext.alternate_initial_buffer_fullness = d.u32(36);
    ext.maximum_object_size = d.u32(40);
    ext.flags = d.u32(44);
    ext.stream_number = d.u16(48);
    ext.stream_language_index = d.u16(50);
    ext.average_time_per_frame = d.u64(52);
    ext.stream_name_count = d.u16(60);
    ext.payload_extension_system_count = d.u16(62);
    return ext;
}

// Skips `count` records of a fixed head plus a variable length read at
// `length_at` (u16 or u32). Advances *at and *left.
int SkipRecords(const ByteSpan& d, unsigned count, uint64_t head, uint64_t length_at,
                bool length_is_u32, uint64_t* at, uint64_t* left) {
    for (unsigned i = 0; i < count; ++i) {
        if (*left < head) return KVX_ERROR_INVALID_VALUE;
        uint64_t length = length_is_u32 ? d.u32(*at + length_at) : d.u16(*at + length_at);
        if (length > *left - head) return KVX_ERROR_INVALID_LENGTH;
        *at += head + length;
        *left -= head + length;
    }
    return 0;
}

int ReadEmbeddedStream(const ByteSpan& d, uint64_t at, uint64_t left, uint16_t number,
                       kvx_stream* slot) {
    if (left < kStreamPropertiesMin) return KVX_ERROR_INVALID_OBJECT_SIZE;
    if (kvx_guid_kind(d.guid(at)) != KVX_GUID_STREAM_PROPERTIES) return KVX_ERROR_INVALID_OBJECT;
    if (d.u64(at + 16) != left) return KVX_ERROR_INVALID_OBJECT_SIZE;
    if ((d.u16(at + 72) & 0x7F) != number) return KVX_ERROR_INVALID_OBJECT;
    if (slot->type != KVX_STREAM_TYPE_NONE) return KVX_ERROR_INVALID_OBJECT;
    slot->flags |= KVX_STREAM_IN_EXTENDED;
    return kvx_parse_stream_properties(left, d.at(at + 24), slot);
}

}  // namespace

int kvx_parse_stream_ext(const uint8_t* data, kvx_stream* slot, uint64_t size) {
    if (data == nullptr || slot == nullptr) return KVX_ERROR_INTERNAL;
    if (size < kFixedSize) return KVX_ERROR_INVALID_OBJECT_SIZE;
    ByteSpan d(data, size - 24);
    kvx_stream_ext fixed = ReadFixedPart(d);

    uint64_t at = kVariableAt;
    uint64_t left = size - kFixedSize;
    int rc = SkipRecords(d, fixed.stream_name_count, kStreamNameHeader, 2, false, &at, &left);
    if (rc < 0) return rc;
    rc = SkipRecords(d, fixed.payload_extension_system_count, kExtensionSystemHeader, 18, true, &at,
                     &left);
    if (rc < 0) return rc;
    if (left > 0) {
        rc = ReadEmbeddedStream(d, at, left, fixed.stream_number, slot);
        if (rc < 0) return rc;
    }

    auto* ext = static_cast<kvx_stream_ext*>(std::malloc(sizeof(kvx_stream_ext)));
    if (ext == nullptr) return KVX_ERROR_OUTOFMEM;
    *ext = fixed;
    std::free(slot->extended);  // a repeated object for the same stream replaces the first
    slot->extended = ext;
    slot->flags |= KVX_STREAM_HAS_EXTENDED;
    return 0;
}
