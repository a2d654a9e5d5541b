// The activity figures of one recording as the split gathered them (see
// splitter/write/kvx_activity.h): per channel, the coded bytes of its
// pictures per second of play time and its key picture times. Play time is
// the channel file's own: second 0 begins at the channel's first key
// picture, where its channel file begins, and lies `startSeconds` into the
// recording (later for a camera that started late). The stretches of
// activity are found in the figures by the splitter's rule
// (splitter/write/kvx_activity_stretches.h).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace korvo::recording {

// Seconds [firstSecond, endSecond) of a channel's play time in which
// something happens.
struct ActivityStretch {
    std::uint32_t firstSecond = 0;
    std::uint32_t endSecond = 0;
};

struct ChannelActivity {
    std::vector<std::uint64_t> bytesPerSecond;
    std::vector<std::uint32_t> keyMs;        // ascending
    std::vector<ActivityStretch> stretches;  // in time order
    double startSeconds = 0.0;               // where second 0 lies on the recording's clock

    // The latest key picture at or before `ms`; the first one when none is
    // that early; -1 when the channel has none.
    std::int64_t KeyAtOrBefore(std::int64_t ms) const;
};

struct RecordingActivity {
    std::array<ChannelActivity, 4> channels;  // channel 0..3 (split files Video1..Video4)

    bool Empty() const;
    // The largest bytes per second of any channel: the shade scale, so a
    // still channel looks still next to a moving one.
    std::uint64_t Peak() const;
};

// The figures of the split that has just ended in this process.
RecordingActivity TakeLastSplitActivity();

}  // namespace korvo::recording
