// Cutting a time range out of a channel file the split wrote, into a new
// channel file of the same layout, without touching a picture's bytes.
#pragma once

#include <cstdint>

#include "splitter/write/kvx_split.h"

// Writes to `output` (made anew: an existing file is never replaced) the
// pictures of the channel file `input` from its key picture at or before
// `start_ms` to the last picture at or before `end_ms` (presentation times
// in ms, as a player shows them), with the VO/VOL header in front and the
// times moved to the start as the split does. `progress` (may be null) is
// called as the cut goes on; non-zero stops it.
// 1 on success; KVX_ERROR_FAIL_OPEN_FILE when `output` exists or cannot be
// made; KVX_ERROR_INVALID_VALUE for an empty range or one with no key
// picture; KVX_ERROR_CANCELLED; KVX_ERROR_BUSY while a split runs; or a
// code of reading the input. On failure `output` is removed again.
int kvx_cut_channel(const char* input, const char* output, int64_t start_ms, int64_t end_ms,
                    kvx_progress_fn progress, void* user);

// What the last successful cut wrote, for front ends that report it.
struct kvx_cut_stats {
    int64_t first_ms;  // presentation time of its first (key) picture in the input
    int64_t last_ms;   // of its last picture
    uint64_t pictures;
    uint64_t packets;
};
const kvx_cut_stats* kvx_last_cut_stats();
