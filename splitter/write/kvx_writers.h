// The channel file writers: output packets, sound data, packet time tables,
// the rewritten header, the WAV header and the simple index.
//
// An output packet as it is assembled (multiple-payload form):
//
//   0      length type flags (bit 0: several payloads)
//   1      property flags
//   2..3   padding length u16
//   4..7   send time u32 (ms)
//   8..9   duration u16 (ms)
//   10     payload flags 0x80 | count
//   11..   payloads: 17-byte header, then the data
//            0 stream number | key 0x80   1 media object number
//            2 offset into object u32     6 replicated length (8)
//            7 object size u32            11 presentation time u32 (ms)
//            15 payload length u16
//
// A packet with one payload is written without byte 10 and without the two
// length bytes: a 10-byte packet header and a 15-byte payload header.
#pragma once

#include <cstddef>
#include <cstdint>

#include "splitter/read/kvx_file.h"
#include "splitter/read/kvx_packet.h"

inline constexpr uint32_t KVX_PACKET_HEADER = 11;
inline constexpr uint32_t KVX_PAYLOAD_HEADER = 17;
inline constexpr uint32_t KVX_VOL_HEADER_SIZE = 19;
inline constexpr uint32_t KVX_WAV_HEADER_SIZE = 90;
inline constexpr uint32_t KVX_AUDIO_OFFSET_TABLE = 32000;  // bytes: 8000 big-endian u32 entries
inline constexpr int KVX_CHANNEL_SLOTS = 5;                // 0 the sound, 1..4 the video channels

// Completes the packet and appends it to the channel file of `slot`. With
// insert_vol the 19-byte VO/VOL header goes in front of the first payload's
// data. Returns the payload count (0: nothing written) or -101 when the time
// tables cannot grow.
int kvx_finish_packet(int slot, kvx_file* file, kvx_packet* packet, bool av_sync, bool insert_vol,
                      const uint8_t* vol_header);

// Appends converted sound to the WAV data; returns the bytes written.
int kvx_write_sound(kvx_file* wav, const uint8_t* bytes, uint32_t count);

// Per-channel tables of packet times in seconds, one entry per packet written
// to channel 1..4; grown geometrically.
extern double* g_send_times[KVX_CHANNEL_SLOTS];
extern double* g_durations[KVX_CHANNEL_SLOTS];
extern uint32_t g_time_count[KVX_CHANNEL_SLOTS];
// 1, or -101 when a table cannot grow (the tables are then unchanged).
int kvx_append_time(int channel, double send_time, double duration);
void kvx_release_times(int channel);

// Final header of video slot 1..4 (header_copy holds file->position bytes),
// or for slot 0 the completion of the 90-byte WAV header.
void kvx_rewrite_header(int slot, kvx_file* file, uint8_t* header_copy, bool av_sync);

// True when the header written for `slot` lacks the sound's Stream
// Properties Object.
bool kvx_slot_is_cut(int slot, bool av_sync);

struct kvx_index_entry {
    uint32_t packet_number;
    uint16_t packet_count;
};

struct kvx_index {
    kvx_guid object_id;
    uint64_t object_size;  // entries * 6 + 56
    kvx_guid file_id;
    uint64_t time_interval;  // seconds
    uint32_t max_packet_count;
    uint32_t entries_count;
    kvx_index_entry* entries;
};

// Simple index over the file's packets. `time_count` bounds the reads of the
// two tables (they hold one entry per packet written). Null on allocation
// failure; release with kvx_index_free.
kvx_index* kvx_build_index(const kvx_file* file, const double* durations, const double* send_times,
                           uint64_t time_count);
void kvx_index_free(kvx_index* index);
// The index object's bytes (C allocator, caller frees); null on failure.
uint8_t* kvx_serialize_index(const kvx_index* index, bool av_sync, size_t* size);
// Appends the serialised index behind the Data Object; nothing for slot 0.
void kvx_write_index(int slot, kvx_file* file, const uint8_t* bytes, size_t size, bool av_sync);

// 16 GUID bytes in file order: which = 1 the index object, which = 0 the
// File ID every written index carries.
void kvx_put_guid(uint8_t* buffer, int which, bool av_sync);

// Slot 0 of kvx_rewrite_header: completes the WAV header from the data
// written and writes it over the template.
void kvx_complete_wav_header(kvx_file* wav, uint8_t* header);

// The 90-byte WAV header template, filled from the first audio stream slot
// of `input` (left as the template when there is none).
void kvx_fill_wav_header(uint8_t* header, const kvx_file* input);
