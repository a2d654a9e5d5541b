// The splitter's entry points, the context of one container file (the input
// recording or an output channel file), and the process-wide state of the
// one recording that is open at a time.
#pragma once

#include <cstdint>
#include <cstdio>

#include "splitter/read/kvx_guid.h"
#include "splitter/read/kvx_header.h"
#include "splitter/read/kvx_result.h"

// The four I/O members of every container file.
struct kvx_iostream {
    // Bytes read; 0 at end of file; -1 on a read error.
    int (*read)(void* opaque, void* buffer, int size);
    // Bytes written.
    int (*write)(void* opaque, const void* buffer, int size);
    // Absolute seek: 0 on success, negative on failure.
    int64_t (*seek)(void* opaque, int64_t position);
    void* opaque;  // the FILE*
};

enum : uint32_t {
    KVX_STREAM_TYPE_NONE = 0,
    KVX_STREAM_TYPE_AUDIO = 1,
    KVX_STREAM_TYPE_VIDEO = 2,
    KVX_STREAM_TYPE_COMMAND = 3,
    KVX_STREAM_TYPE_UNKNOWN = 255,
};

enum : uint16_t {
    KVX_STREAM_HAS_PROPERTIES = 1,
    KVX_STREAM_IN_EXTENDED = 2,  // declared inside an Extended Stream Properties Object
    KVX_STREAM_HAS_EXTENDED = 4,
};

enum { KVX_MAX_STREAMS = 128 };

// One slot per stream number.
struct kvx_stream {
    uint32_t type;             // KVX_STREAM_TYPE_...
    uint16_t flags;            // KVX_STREAM_HAS_PROPERTIES | ...
    void* properties;          // kvx_waveformat* (audio) or kvx_bitmapinfo* (video); owned
    kvx_stream_ext* extended;  // owned
};

// The slot's format record, or null when the slot is not of that type.
const kvx_waveformat* kvx_stream_waveformat(const kvx_stream* stream);
const kvx_bitmapinfo* kvx_stream_bitmapinfo(const kvx_stream* stream);

// Context of one container file, allocated zero-filled by kvx_open_file and
// released by kvx_close.
struct kvx_file {
    // A private copy of the path the file was opened with; non-null means the
    // FILE is closed when the context is released.
    const char* filename;
    kvx_iostream iostream;
    uint64_t position;       // input: bytes consumed; after open, the first data packet
    uint64_t packets_read;   // input only
    kvx_header* header;      // input only
    kvx_data* data;          // input only
    uint64_t data_position;  // offset of the Data Object
    kvx_guid file_id;
    uint64_t file_size;
    uint64_t creation_date;
    uint64_t data_packets_count;
    uint64_t play_duration;
    uint64_t send_duration;
    uint64_t preroll;  // milliseconds
    uint16_t flags;    // low 16 bits of the File Properties flags
    uint32_t packet_size;
    uint32_t max_bitrate;
    kvx_stream streams[KVX_MAX_STREAMS];  // input only
    // Output channel files only:
    uint8_t time_rebased;
    uint8_t keyframe_seen;
    uint8_t audio_started;
    uint8_t vol_pending;
    uint32_t time_rebase_ms;
    uint8_t resolution_index;
    uint32_t audio_offset_count;
    uint8_t* audio_offsets;  // allocated with the C allocator; kvx_close frees it
};

// Process-wide state: one recording at a time.
extern kvx_file* g_current_recording;
extern int g_audio_channel_def;  // low nibble of byte 649; valid 0..4
extern bool g_av_sync_mode;
extern uint64_t g_audio_object_size;
extern uint64_t g_audio_object_offset;

// Entry points, in the order the player calls them.
// Opens and parses a recording and makes it current. 1 or a negative code.
int kvx_open_recording(const char* path);
// Closes the current recording, if any, and leaves none current. Safe at any
// time and more than once; while a split runs it leaves the split's
// recording alone (the split releases it when it ends).
void kvx_release_recording();
// Number of audio and video stream slots of the current recording; false
// (and 0) when none is current.
bool kvx_count_channels(int* count);
// Splits the current recording into channel files in `folder`, then leaves no
// recording current. 1, 0 or a negative code. Defined by the channel writers.
// One split at a time: while one runs, this and kvx_open_recording answer
// KVX_ERROR_BUSY and change nothing.
int kvx_split_recording(const char* folder, int reserved);
// The same for an interrupted recording: splits the packets that are there
// and stops at the cut (kvx_salvage_streams). 1, 0 or a negative code, as
// the split; kvx_last_split_stats says how much was there.
int kvx_salvage_recording(const char* folder, int reserved);
// The split's hold on the current recording: claim answers false when a
// split already runs; end releases the recording and the hold.
bool kvx_claim_split();
void kvx_end_split();

// The recorder's channel byte, at file offset 649 of a recording. Its low
// nibble, the channel definition, names the channel that owns the sound
// (0..3 for channels 1..4, 4 for none); the high nibble is the recorder's.
struct kvx_channel_byte {
    int raw;         // the whole byte; 0 when the file ends before it
    int definition;  // raw & 0x0F
};
// Reads the channel byte of the open recording `f` into `byte` and puts `f`
// back at its start. KVX_SUCCESS for a definition of 0..4;
// KVX_ERROR_INVALID_VALUE for a larger one, which the user is told with
// kvx_channel_definition_message; KVX_ERROR_SEEK when `f` cannot go back to
// its start.
int kvx_check_channel_byte(FILE* f, kvx_channel_byte* byte);
extern const char kvx_channel_definition_message[];

// Opens a container file: "rb" with the channel-byte check when
// `for_reading` (a bad definition is shown in a "Warning" box), else "wb+".
// Null on failure.
kvx_file* kvx_open_file(const char* path, bool for_reading);
// Opens a channel file a split wrote, for reading: its byte 649 is no
// channel definition (the split may have moved the header up), so it is
// neither checked nor taken as the recording's. Null on failure.
kvx_file* kvx_open_channel_file(const char* path);
// Parses the recording's head and positions it on the first data packet.
int kvx_init(kvx_file* file);
// Releases the context and everything it owns. Accepts null.
void kvx_close(kvx_file* file);
// Reads exactly `size` bytes: `size`, or -100, -201, -202.
int kvx_read_fully(const kvx_iostream* iostream, void* buffer, int size);

// True when "iSupportAVSyncFunc" in section "SYS_SETTING" of Config.INI is 1.
// Config.INI is looked up in the folder set by kvx_set_config_folder, else in
// $KORVO_CONFIG_DIR, else beside the executable.
bool kvx_av_sync_enabled();
// Overrides the folder of Config.INI; null restores the default lookup.
void kvx_set_config_folder(const char* folder);
// Forces kvx_av_sync_enabled to answer `mode` (0 or 1) whatever Config.INI
// says; -1 returns to reading the file. For front ends with their own switch.
void kvx_force_av_sync(int mode);
