// Data packets and their payloads.
//
// A packet as the recorder writes it (no error correction, multiple
// payloads):
//
//   0      length type flags      bit 0 multiple payloads, 1-2 sequence type,
//                                 3-4 padding length type, 5-6 packet length type
//   1      property flags         0-1 replicated length type, 2-3 offset type,
//                                 4-5 media object number type
//   ..     packet length, sequence, padding length (by their types)
//   ..     send time u32 (ms), duration u16 (ms)
//   ..     payload flags          0-5 payload count, 6-7 payload length type (2)
//   ..     payloads: stream number (bit 7 key frame), media object number,
//          offset into media object, replicated length, replicated data
//          (media object size u32, presentation time u32), payload length u16,
//          payload data
//   ..     padding
//
// With an error correction flags byte (bit 7 set) two data bytes come first.
#pragma once

#include <cstdint>

struct kvx_file;

struct kvx_payload {
    uint8_t stream_number;  // 1..127
    uint8_t key_frame;      // 0 or 1
    uint32_t media_object_number;
    uint32_t media_object_offset;
    uint32_t presentation_time;  // ms, preroll already subtracted
    uint32_t replicated_length;
    uint32_t media_object_size;
    uint32_t data_length;
    const uint8_t* replicated_data;  // into the packet, or null
    const uint8_t* header;           // first byte of the payload header
    const uint8_t* payload;          // first byte of the payload data
};

struct kvx_packet {
    uint8_t ec_length;       // 0 when absent
    const uint8_t* ec_data;  // the 2 error correction bytes inside data
    uint32_t length;
    uint32_t sequence;
    uint32_t padding_length;  // grown by what the packet length falls short
    uint32_t send_time;       // ms
    uint16_t duration;        // ms
    uint16_t payload_count;
    kvx_payload* payloads;
    uint16_t payloads_capacity;
    uint32_t payload_data_length;  // from the first payload to the packet's end
    uint8_t* payload_data;         // first payload inside data
    uint8_t* data;                 // packet buffer
    uint32_t data_size;
    uint32_t used;  // output packets: bytes placed in data so far
    uint8_t length_type_flags;
};

// State of a media object spread over several packets:
//   byte 0        header length of the first fragment (17 or 15)
//   bytes 1..15   its first 15 payload header bytes: stream number byte,
//                 media object number, offset (4), replicated length, media
//                 object size (4), presentation time (4)
//   bytes 16..19  u32, bytes of the object collected so far
struct kvx_fragment_state {
    uint8_t bytes[20];
};

enum {
    KVX_PAYLOAD_RECORDS = 64,   // records allocated up front
    KVX_PAYLOAD_CAPACITY = 63,  // the capacity announced for them
};

// A packet record with a zeroed buffer of the file's packet size and room for
// 64 payload records; null when an allocation fails.
kvx_packet* kvx_packet_create(const kvx_file* file);
// first_time: every field zero (no buffers). Otherwise clears the header
// fields, counts and buffers but keeps both buffers.
void kvx_packet_reset(kvx_packet* packet, const kvx_file* file, bool first_time);
void kvx_packet_destroy(kvx_packet* packet);

// Next data packet of the file: the packet size, 0 when all packets have been
// read, or a negative code.
int kvx_get_packet(kvx_file* file, kvx_packet* packet, bool continuing,
                   const kvx_fragment_state* fragment);
// Reads and decodes one packet: its length or a negative code.
int kvx_read_packet(kvx_packet* packet, kvx_file* file, bool continuing,
                    const kvx_fragment_state* fragment);
// Decodes the packet already in packet->data (the file's packet size of
// bytes): its length or a negative code.
int kvx_parse_packet(kvx_packet* packet, const kvx_file* file, bool continuing,
                     const kvx_fragment_state* fragment);

// The checks a payload passes whatever came before it: a stream the
// recorder writes (the sound, 1, and the four channels, 2 to 5) and a
// payload header of its own (a compressed payload has none a channel file
// could copy). The split and the thumbnailer refuse a payload that fails
// them. KVX_SUCCESS, KVX_ERROR_INVALID_STREAM_NUMBER or
// KVX_ERROR_INVALID_PAYLOAD_HEADER.
int kvx_check_payload(const kvx_payload* payload);

// Variable-width fields: the bytes they occupy or -300.
int kvx_parse_packet_lengths(const uint8_t* bytes, kvx_packet* packet, uint8_t length_type_flags,
                             uint32_t available);
int kvx_parse_payload_lengths(const uint8_t* bytes, kvx_payload* payload, uint8_t property_flags,
                              uint32_t available);

// Decodes the payload area into packet->payloads: bytes consumed or a
// negative code.
int kvx_parse_payloads(bool continuing, const uint8_t* bytes, kvx_packet* packet, uint64_t preroll,
                       bool multiple, uint8_t property_flags, uint32_t available,
                       const kvx_fragment_state* fragment);
