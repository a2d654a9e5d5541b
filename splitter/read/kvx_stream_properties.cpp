// A stream's Stream Properties Object: its type and its audio or video format.
#include <cstdlib>

#include "splitter/read/byte_span.h"
#include "splitter/read/kvx_file.h"

using kvx_detail::ByteSpan;

namespace {

// Offsets inside the object's data (after the 24-byte object header).
constexpr uint64_t kTypeSpecificLengthAt = 40;
constexpr uint64_t kTypeSpecificAt = 54;
// Counted with the 24-byte object header: 24 + 54 fixed bytes, so the type-specific data may be
// empty.
constexpr uint64_t kMinSize = 78;

constexpr uint32_t kBinaryMediaHeader = 64;  // major type, subtype, ... before the format
constexpr uint32_t kWaveFormatSize = 18;
constexpr uint32_t kVideoInfoSize = 11;  // encoded width, height, flags, format data size
constexpr uint32_t kBitmapInfoSize = 40;
constexpr uint8_t kVideoReservedFlags = 2;

// Checks everything before it allocates, so a refused format leaves the slot's earlier properties
// in place.
int ReadWaveFormat(const ByteSpan& t, kvx_stream* slot) {
    uint32_t length = static_cast<uint32_t>(t.size());
    if (length < kWaveFormatSize) return KVX_ERROR_INVALID_LENGTH;
    uint16_t extra_size = t.u16(16);
    // With 28 bytes in the span, a declared extra size of 12 passes and is cut to 10 below, while
    // 13 is refused.
    if (extra_size > length - 16) return KVX_ERROR_INVALID_LENGTH;
    auto* wf = static_cast<kvx_waveformat*>(std::calloc(1, sizeof(kvx_waveformat)));
    if (wf == nullptr) return KVX_ERROR_OUTOFMEM;
    wf->format_tag = t.u16(0);
    wf->channels = t.u16(2);
    wf->samples_per_second = t.u32(4);
    wf->average_bytes_per_second = t.u32(8);
    wf->block_align = t.u16(12);
    wf->bits_per_sample = t.u16(14);
    // The check above lets two bytes more through than follow the 18.
    wf->extra_size = extra_size > length - kWaveFormatSize
                         ? static_cast<uint16_t>(length - kWaveFormatSize)
                         : extra_size;
    // Points into the caller's object data instead of copying it, so that data must outlive the
    // slot's use of the format.
    wf->extra = t.at(kWaveFormatSize);
    // A second format for the same slot replaces the first; the old block is freed only once the
    // new one is filled.
    std::free(slot->properties);
    slot->properties = wf;
    slot->flags |= KVX_STREAM_HAS_PROPERTIES;
    return 0;
}

int ReadVideoFormat(const ByteSpan& t, kvx_stream* slot) {
    uint32_t length = static_cast<uint32_t>(t.size());
    if (length < kVideoInfoSize + kBitmapInfoSize) return KVX_ERROR_INVALID_LENGTH;
    uint32_t encoded_width = t.u32(0);
    uint32_t encoded_height = t.u32(4);
    uint8_t reserved_flags = t.u8(8);
    // u16 at 9, the format data size, is not used.
    ByteSpan b = t.sub(kVideoInfoSize, length - kVideoInfoSize);
    // The bitmap header's own size field has to cover the rest of the span, codec data included.
    // With a length of 60 it must read 49, which leaves 9 bytes of codec data after the 40 fixed
    // ones.
    if (b.u32(0) != length - kVideoInfoSize) return KVX_ERROR_INVALID_LENGTH;
    // The dimensions are stored twice, and a stream whose two copies disagree is refused.
    if (b.u32(4) != encoded_width || b.u32(8) != encoded_height ||
        reserved_flags != kVideoReservedFlags)
        return KVX_ERROR_INVALID_VALUE;
    auto* bi = static_cast<kvx_bitmapinfo*>(std::calloc(1, sizeof(kvx_bitmapinfo)));
    if (bi == nullptr) return KVX_ERROR_OUTOFMEM;
    bi->size = b.u32(0);
    bi->width = b.u32(4);
    bi->height = b.u32(8);
    bi->planes = b.u16(12);
    bi->bit_count = b.u16(14);
    bi->compression = b.u32(16);
    bi->image_size = b.u32(20);
    bi->x_pixels_per_metre = b.u32(24);
    bi->y_pixels_per_metre = b.u32(28);
    bi->colours_used = b.u32(32);
    bi->colours_important = b.u32(36);
    // Borrowed from the object data like the audio format's extra bytes, not owned by the slot.
    bi->codec_data = b.at(kBitmapInfoSize);
    bi->codec_data_length = static_cast<uint32_t>(b.size()) - kBitmapInfoSize;
    std::free(slot->properties);
    slot->properties = bi;
    slot->flags |= KVX_STREAM_HAS_PROPERTIES;
    return 0;
}

}  // namespace

// `size` includes the object header but `data` starts behind it, hence the 24 taken off below. The
// extended object's parser calls this too, for a stream embedded there.
int kvx_parse_stream_properties(uint64_t size, const uint8_t* data, kvx_stream* slot) {
    if (data == nullptr || slot == nullptr) return KVX_ERROR_INTERNAL;
    if (size < kMinSize) return KVX_ERROR_INVALID_LENGTH;
    ByteSpan d(data, size - 24);
    int type = kvx_guid_kind(d.guid(0));
    uint32_t length = d.u32(kTypeSpecificLengthAt);
    if (length > size - kMinSize) return KVX_ERROR_INVALID_LENGTH;
    ByteSpan t = d.sub(kTypeSpecificAt, length);

    if (type == KVX_GUID_BINARY_MEDIA) {
        if (length < kBinaryMediaHeader) return KVX_ERROR_INVALID_LENGTH;
        type = kvx_guid_kind(t.guid(0));  // the major media type
        // Narrowing the span puts the format at offset 0, so both readers work the same for
        // wrapped and plain streams.
        t = t.sub(kBinaryMediaHeader, length - kBinaryMediaHeader);
    }
    switch (type) {
        case KVX_GUID_AUDIO_MEDIA:
        case KVX_GUID_AUDIO_MEDIA_2:
            slot->type = KVX_STREAM_TYPE_AUDIO;
            return ReadWaveFormat(t, slot);
        case KVX_GUID_VIDEO_MEDIA:
            slot->type = KVX_STREAM_TYPE_VIDEO;
            return ReadVideoFormat(t, slot);
        case KVX_GUID_COMMAND_MEDIA:
            slot->type = KVX_STREAM_TYPE_COMMAND;
            return 0;
        default:
            // An unrecognised media type is no error: the slot is marked and parsing can go on.
            slot->type = KVX_STREAM_TYPE_UNKNOWN;
            return 0;
    }
}
