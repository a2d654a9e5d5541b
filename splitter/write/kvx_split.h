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

// What the last split dropped on the way, for front ends that report it.
struct kvx_split_stats {
    uint64_t packets;                // input packets processed
    uint64_t sound_objects_dropped;  // sound objects before the first block marker
    uint64_t sound_bytes_dropped;    // bytes of the stream that formed no whole block
    uint32_t channel_packets[5];     // packets written per slot (0: none, the WAV has none)
};
const kvx_split_stats* kvx_last_split_stats();

// One pass over the recording's packets into the channel files in `folder`.
// 1, 0 (normal mode: a video file cannot be created) or a negative code.
int kvx_split_streams(kvx_file* input, const char* folder);
