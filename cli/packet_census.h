// A walk over every data packet of an opened recording, counting what it
// carries; the walk stops at the first packet the reader refuses.
#pragma once

#include <cstdint>

#include "splitter/read/kvx.h"

namespace kvxsplit {

struct StreamCensus {
    uint64_t objects = 0;     // whole media objects
    uint64_t key_frames = 0;  // objects flagged as key frames
    uint64_t bytes = 0;       // payload bytes
};

struct PacketCensus {
    uint64_t packets = 0;
    StreamCensus streams[KVX_MAX_STREAMS];
};

// Reads every packet of `file` (positioned on its first data packet) and
// returns 1, or the reader's negative code for the packet it refused.
int TakePacketCensus(kvx_file* file, PacketCensus* census);

}  // namespace kvxsplit
