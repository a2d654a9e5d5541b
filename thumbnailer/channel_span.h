// Which video channels a recording holds and the span of each: the
// presentation times of its first and its last payload. Found from the
// recording's first and last packets; a channel that starts or ends
// elsewhere is looked for by bisecting the packets.
#pragma once

#include <cstdint>

namespace korvo::thumbnailer {

class PacketSource;

inline constexpr int kChannels = 4;
// Channel 1..4 is carried in stream 2..5; stream 1 is the sound.
inline constexpr int kFirstVideoStream = 2;

struct ChannelSpan {
    bool present = false;
    uint32_t first_ms = UINT32_MAX;
    uint32_t last_ms = 0;
    uint64_t first_packet = 0;  // the packet its first payload is in
};

// Fills spans[0..3] for channels 1..4. KVX_SUCCESS or a negative code.
int FindChannelSpans(PacketSource& source, ChannelSpan spans[kChannels]);

}  // namespace korvo::thumbnailer
