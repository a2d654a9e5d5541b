// Stretches of activity: the seconds in which a channel's pictures code
// clearly larger than they do while its scene is quiet, found from the
// activity figures alone (kvx_activity.h), without decoding a picture. The
// player jumps between their starts and marks them on its activity strips;
// kvxsplit --activity --events prints them.
//
// The rule, for each channel on its own:
//
// 1. The size of a second: the mean coded size of its predicted pictures
//    (its bytes less those of its key pictures, over its pictures less its
//    key pictures). Key pictures code the whole scene whatever moves in it,
//    so they would only add noise: with a key picture every 0.4 s the
//    seconds alternate between two and three of them and a scene where
//    nothing moves swings by a third in bytes per second, and a channel's
//    first second also carries its stream headers. A second without a
//    predicted picture (a channel's first second may hold its key picture
//    alone) has no size: it is never active and does not count below.
//    A channel coded in key pictures only (fewer than half of its seconds
//    with pictures hold a predicted one) is measured by the mean size of
//    all its pictures instead.
// 2. The channel's quiet level is the median of those sizes, its spread
//    the median absolute deviation from it, times 1.4826 (for normal noise
//    that is its standard deviation). Neither moves while less than half of
//    the seconds are busy, so motion does not raise its own bar. A channel
//    that is busy most of its time gets its busy level as quiet level:
//    only what stands out from that counts there.
// 3. A second is active when its size exceeds each of:
//    - level + kSpreads (5) spreads: a channel whose scene always moves a
//      little (leaves, traffic far off) varies from second to second; five
//      spreads lie beyond that variation;
//    - level * kMinRatio (2): in a very still scene the predicted pictures
//      are all about the same few dozen bytes (46 for the simulator's
//      colour bars at 320x240) and the spread is near 0, so without this
//      one a second a few bytes larger would count;
//    - level + kMinRiseBytes (32): where the quiet pictures are tinier
//      still, twice their size is only a few bytes more, as little as a
//      ticking time overlay or sensor noise adds; a rise of at least 32
//      bytes a picture is asked for besides.
// 4. Active seconds with at most kMaxGapSeconds (2) quiet seconds between
//    them form one stretch: a person who stops for a moment while crossing
//    the scene is one event, not two.
// 5. A channel with fewer than kMinSeconds (4) seconds that have a size
//    has no stretches: a quiet level from so few seconds says nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "splitter/write/kvx_activity.h"

struct kvx_activity_stretch {
    uint32_t first_second;  // the first active second, of the channel's play time
    uint32_t end_second;    // one past the last active second
    uint64_t peak_bytes;    // the largest bytes of one second in it, all pictures
};

// The stretches of one channel's figures, in time order, into `out` (which
// is emptied first). KVX_SUCCESS; KVX_ERROR_INVALID_VALUE for a null
// argument or figures without their per-second arrays; KVX_ERROR_OUTOFMEM.
int kvx_find_activity_stretches(const kvx_channel_activity* figures,
                                std::vector<kvx_activity_stretch>* out);
