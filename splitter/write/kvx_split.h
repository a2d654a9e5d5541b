// Splitting the current recording into channel files: the loop's entry
// points and the progress/cancel hook the player and the CLI use.
#pragma once

#include <cstdint>

#include "splitter/read/kvx_file.h"
#include "splitter/read/kvx_result.h"

// Called after every input packet with the packets done and the total.
// Return non-zero to stop the split.
using kvx_progress_fn = int (*)(uint64_t done, uint64_t total, void* user);

// Installs the progress callback for the following splits; null removes it.
void kvx_set_progress_callback(kvx_progress_fn fn, void* user);

// What the packets of one stream carried, as the split read them.
struct kvx_stream_tally {
    uint64_t payloads;
    uint64_t objects;      // payloads that begin an object (offset 0)
    uint64_t key_objects;  // of those, key frames
    uint64_t bytes;        // payload data
};

// What the last split (or check) did, for front ends that report it.
struct kvx_split_stats {
    uint64_t packets;                // input packets processed
    uint64_t sound_objects_dropped;  // sound objects before the first block marker
    uint64_t sound_bytes_dropped;    // bytes of the stream that formed no whole block
    uint32_t channel_packets[5];     // packets written per slot (0: none, the WAV has none)
    uint64_t pictures[5];            // video objects given to slot 1..4 (0: always 0)
    uint64_t sound_objects;          // sound objects that gave data to a channel file
    // Where each file's time 0 lies on the recording's own clock (its
    // presentation times, the preroll taken off), in ms, by slot; -1 for a file
    // that got nothing. A channel file starts at its first picture (or an
    // earlier sound payload in AV-sync mode), the sound file at its first
    // whole block. Players that show the files side by side place each on
    // the recording's clock by this; a camera that started late has a later
    // start.
    int64_t start_ms[5];
    // The time of each channel file's last picture on the same clock; -1
    // for none (and for the sound file).
    int64_t last_picture_ms[5];
    // The shift of a channel file's times (a first time of 650 ms or more
    // is moved to 650): whether it was made and by how much. Split only.
    uint8_t time_rebased[5];
    uint32_t time_rebase_ms[5];
    // The files the split opened for writing, by slot ("" for none); kept
    // after the split removed them again.
    char channel_path[5][260];
    kvx_stream_tally streams[KVX_MAX_STREAMS];  // by stream number
    // A salvage's view of the recording (kvx_salvage_recording); all 0 after
    // a normal split. `packets` above counts the packets it split.
    uint8_t salvaged;           // 1 after a salvage
    uint64_t declared_packets;  // the header's packet count; 0 in an unfinished header
    uint64_t declared_ms;       // the header's send duration; 0 in an unfinished header
    uint64_t salvaged_ms;       // end (send time + duration) of the last packet split
    // Why the packets ended: KVX_SUCCESS when every declared packet was
    // split, KVX_ERROR_EOF when the file ended first (cut, or an unfinished
    // header's last whole packet), else the code of the packet refused.
    int data_end;
    // The system's error (errno) of the first failed write of a channel
    // file when the split ended with KVX_ERROR_WRITE; 0 otherwise.
    int write_error;
};
const kvx_split_stats* kvx_last_split_stats();

// The earliest start of any file of `stats`: the recording clock's 0 for
// the files side by side; -1 when no file got anything.
int64_t kvx_clock_zero_ms(const kvx_split_stats* stats);

// Whether any video channel (slot 1..4) of `stats` received a picture: a
// split that gave none has nothing to show.
bool kvx_any_picture(const kvx_split_stats* stats);

// One pass over the recording's packets into the channel files in `folder`.
// 1, 0 (normal mode: a video file cannot be created) or a negative code.
int kvx_split_streams(kvx_file* input, const char* folder);

// The split of an interrupted recording: splits every whole packet the file
// holds (at most the header's count; all of them when the header was never
// finished) and stops at the first packet that the reader or the split
// refuses, keeping what came before it. The channel files' headers and
// indexes describe what was written. Errors of the run itself (files, memory,
// cancel) are returned as by a split; the data's own end is not an error.
// Sets `input`'s packet count to the packets it will read.
int kvx_salvage_streams(kvx_file* input, const char* folder);

// The same pass over the recording's packets with nothing made or written:
// every check of the split, the same codes (besides those of making files,
// which a check never meets) and the same statistics. The mode (normal or
// AV-sync) is chosen as for a split. Leaves `input` open.
int kvx_check_streams(kvx_file* input);
