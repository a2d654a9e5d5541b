/*
 * Copies the splitter's activity figures into vectors of its own and answers simple questions
 * about them. TakeLastSplitActivity reads what the last split left behind, so SplitRunner::Run
 * calls it right after a successful split.
 */
#include "player/recording/recording_activity.h"

#include <algorithm>

#include "splitter/write/kvx_activity.h"
#include "splitter/write/kvx_activity_stretches.h"

namespace korvo::recording {

std::int64_t ChannelActivity::KeyAtOrBefore(std::int64_t ms) const {
    if (keyMs.empty()) return -1;
    // upper_bound finds the first key later than ms, and the one before it is the answer. With
    // keys 0, 2000 and 4000, both 2000 and 2500 give 2000.
    auto after = std::upper_bound(keyMs.begin(), keyMs.end(), ms,
                                  [](std::int64_t t, std::uint32_t key) { return t < key; });
    if (after == keyMs.begin()) return keyMs.front();
    return *(after - 1);
}

bool RecordingActivity::Empty() const {
    return std::all_of(channels.begin(), channels.end(),
                       [](const ChannelActivity& c) { return c.bytesPerSecond.empty(); });
}

std::uint64_t RecordingActivity::Peak() const {
    std::uint64_t peak = 0;
    for (const ChannelActivity& c : channels)
        for (std::uint64_t b : c.bytesPerSecond) peak = std::max(peak, b);
    return peak;
}

RecordingActivity TakeLastSplitActivity() {
    RecordingActivity figures;
    for (int i = 0; i < 4; ++i) {
        // The splitter numbers channels from 1, the array from 0. A channel without figures stays
        // empty but keeps its index.
        kvx_channel_activity a{};
        if (kvx_last_activity(i + 1, &a) != KVX_SUCCESS) continue;
        ChannelActivity& c = figures.channels[i];
        c.bytesPerSecond.assign(a.bytes, a.bytes + a.seconds);
        c.keyMs.assign(a.key_ms, a.key_ms + a.key_count);
        // Without its stretches (out of memory) a channel has no jumps and
        // no marks; its figures still show.
        std::vector<kvx_activity_stretch> found;
        if (kvx_find_activity_stretches(&a, &found) != KVX_SUCCESS) continue;
        for (const kvx_activity_stretch& s : found)
            c.stretches.push_back({s.first_second, s.end_second});
    }
    return figures;
}

}  // namespace korvo::recording
