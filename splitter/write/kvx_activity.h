// How much each video channel's pictures weigh over time, gathered by the
// split loop on the side: per second of the channel's own play time (second
// 0 begins at its first key picture, where its channel file begins), the
// coded bytes and the number of its pictures, and the times of its key
// pictures. A still scene codes into small predicted pictures, motion into
// large ones, so the bytes per second show where something happens.
#pragma once

#include <cstdint>

#include "splitter/read/kvx_result.h"

// Seconds kept per channel: a week of play. Pictures later than that are
// left out of the figures; the split itself is not affected.
inline constexpr uint32_t KVX_ACTIVITY_MAX_SECONDS = 7u * 24u * 3600u;

struct kvx_channel_activity {
    uint32_t seconds;               // entries in each of the per-second arrays
    const uint64_t* bytes;          // coded picture bytes, per second
    const uint32_t* pictures;       // pictures, per second
    const uint64_t* key_bytes;      // of `bytes`, those of key pictures, per second
    const uint32_t* key_pictures;   // of `pictures`, the key pictures, per second
    // Presentation time of the channel's first picture, where second 0
    // begins, on the clock kvx_split_stats::start_ms counts in; -1 for a
    // channel without pictures.
    int64_t first_ms;
    uint32_t key_count;         // entries in `key_ms`
    const uint32_t* key_ms;     // key picture times, ms of play time, ascending
};

// The figures of video channel 1..4 from the last split or check (an empty
// record for a channel that had no picture). The pointers stay valid until
// the next split or check begins. KVX_SUCCESS, or KVX_ERROR_INTERNAL for a
// channel out of range.
int kvx_last_activity(int channel, kvx_channel_activity* out);
