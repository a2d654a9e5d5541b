// Little-endian field readers and the table of object and stream-type GUIDs
// a recording uses.
#pragma once

#include <cstdint>

// Stored in a file as a little-endian u32, two little-endian u16 and 8 bytes.
struct kvx_guid {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
};

// What kvx_guid_kind answers; 0 means no GUID of the table matched.
enum kvx_guid_kinds : int {
    KVX_GUID_NONE = 0,
    KVX_GUID_HEADER = 1,
    KVX_GUID_DATA = 2,
    KVX_GUID_SIMPLE_INDEX = 3,
    KVX_GUID_FILE_PROPERTIES = 4,
    KVX_GUID_STREAM_PROPERTIES = 5,
    KVX_GUID_CONTENT_DESCRIPTION = 6,
    KVX_GUID_HEADER_EXTENSION = 7,
    KVX_GUID_MARKER = 8,
    KVX_GUID_CODEC_LIST = 9,
    KVX_GUID_STREAM_BITRATE_PROPERTIES = 10,
    KVX_GUID_PADDING = 11,
    KVX_GUID_EXTENDED_CONTENT_DESCRIPTION = 12,
    KVX_GUID_METADATA = 13,
    KVX_GUID_LANGUAGE_LIST = 14,
    KVX_GUID_EXTENDED_STREAM_PROPERTIES = 15,
    KVX_GUID_ADVANCED_MUTUAL_EXCLUSION = 16,
    KVX_GUID_STREAM_PRIORITIZATION = 17,
    KVX_GUID_AUDIO_MEDIA = 18,
    KVX_GUID_VIDEO_MEDIA = 19,
    KVX_GUID_COMMAND_MEDIA = 20,
    KVX_GUID_BINARY_MEDIA = 21,
    KVX_GUID_AUDIO_MEDIA_2 = 22,  // a second audio stream type, treated like 18
};

// Raw little-endian reads at a byte pointer. They do no bounds checking:
// callers inside the reader go through ByteSpan (byte_span.h), which checks
// first.
uint16_t kvx_get_u16(const uint8_t* p);
uint32_t kvx_get_u32(const uint8_t* p);
uint64_t kvx_get_u64(const uint8_t* p);
kvx_guid kvx_get_guid(const uint8_t* p);

bool kvx_guid_equal(const kvx_guid& a, const kvx_guid& b);

// Kind of a GUID by comparing all 16 bytes with the table, in table order.
int kvx_guid_kind(const kvx_guid& guid);
