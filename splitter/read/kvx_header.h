// The parsed head of a recording: the Header Object with its sub-objects, the
// stream formats, and the Data Object's own header. Object records point into
// the header's data buffer, which the header record owns.
#pragma once

#include <cstdint>

#include "splitter/read/kvx_guid.h"

struct kvx_file;
struct kvx_stream;

// One object met while walking the header (or the header extension).
struct kvx_object {
    kvx_guid guid;
    int kind;              // kvx_guid_kind of guid
    uint64_t size;         // the object's own size field
    const uint8_t* start;  // first byte of the object
    uint64_t data_length;  // size - 24
    const uint8_t* data;   // byte after the 24-byte object header
    kvx_object* next;      // next object in file order
};

// The Header Extension Object: the object fields, then its own.
struct kvx_header_ext {
    kvx_guid guid;
    int kind;
    uint64_t size;
    const uint8_t* start;
    uint64_t data_length;
    const uint8_t* data;
    kvx_object* next;

    kvx_guid reserved_guid;         // object offset 24
    uint16_t reserved;              // object offset 40
    uint32_t data_size;             // object offset 42
    const uint8_t* extension_data;  // object offset 46
    kvx_object* first;
    kvx_object* last;
};

struct kvx_header {
    kvx_guid guid;
    uint64_t size;
    uint16_t object_count;  // from the u32 at offset 24
    uint8_t reserved1;      // offset 28
    uint8_t reserved2;      // offset 29
    kvx_header_ext* extension;
    kvx_object* first;
    kvx_object* last;
    uint64_t data_length;  // size - 30
    uint8_t* data;         // everything after the 30-byte preamble; owned

    // Where the last audio Stream Properties Object lies in the file (offset
    // and size), 0 when there is none; kvx_init publishes them as
    // g_audio_object_offset / g_audio_object_size.
    uint64_t audio_object_offset;
    uint64_t audio_object_size;
};

// The Data Object's 50-byte header.
struct kvx_data {
    kvx_guid guid;
    int kind;
    uint64_t size;
    const uint8_t* start;  // null: the record is read straight from the file
    uint64_t data_length;
    const uint8_t* data;  // null, as start
    kvx_object* next;

    kvx_guid file_id;             // offset 24
    uint64_t total_data_packets;  // offset 40
    uint16_t reserved;            // offset 48
    uint64_t packets_position;    // file offset of the first data packet
};

// An audio stream's WAVEFORMATEX.
struct kvx_waveformat {
    uint16_t format_tag;
    uint16_t channels;
    uint32_t samples_per_second;
    uint32_t average_bytes_per_second;
    uint16_t block_align;
    uint16_t bits_per_sample;
    uint16_t extra_size;   // never more than the bytes present after the 18
    const uint8_t* extra;  // into the header buffer
};

// A video stream's BITMAPINFOHEADER.
struct kvx_bitmapinfo {
    uint32_t size;
    uint32_t width;
    uint32_t height;
    uint16_t planes;
    uint16_t bit_count;
    uint32_t compression;
    uint32_t image_size;
    uint32_t x_pixels_per_metre;
    uint32_t y_pixels_per_metre;
    uint32_t colours_used;
    uint32_t colours_important;
    const uint8_t* codec_data;   // after the 40 bytes, into the header buffer
    uint32_t codec_data_length;  // bytes of codec data present
};

// Copied out of an Extended Stream Properties Object.
struct kvx_stream_ext {
    uint64_t start_time;
    uint64_t end_time;
    uint32_t data_bitrate;
    uint32_t buffer_size;
    uint32_t initial_buffer_fullness;
    uint32_t alternate_data_bitrate;
    uint32_t alternate_buffer_size;
    uint32_t alternate_initial_buffer_fullness;
    uint32_t maximum_object_size;
    uint32_t flags;
    uint16_t stream_number;
    uint16_t stream_language_index;
    uint64_t average_time_per_frame;
    uint16_t stream_name_count;
    uint16_t payload_extension_system_count;
};

// Reads the Header Object and everything in it into `file`. Returns the
// header's size or a negative code.
int kvx_parse_header(kvx_file* file);

// Parses a Header Extension Object and its sub-objects. Returns its size or a
// negative code.
int kvx_parse_header_ext(kvx_header_ext* ext);

// `data` is the Stream Properties Object after its 24-byte header, `size` the
// object's size. Returns 0 or a negative code.
int kvx_parse_stream_properties(uint64_t size, const uint8_t* data, kvx_stream* slot);

// `data` is the Extended Stream Properties Object after its 24-byte header.
// Returns 0 or a negative code.
int kvx_parse_stream_ext(const uint8_t* data, kvx_stream* slot, uint64_t size);

// Reads the Data Object's header at the file's position. Returns 50 or a
// negative code.
int kvx_parse_data(kvx_file* file);

// Releases a header record with all its object records and buffers.
void kvx_header_free(kvx_header* header);
