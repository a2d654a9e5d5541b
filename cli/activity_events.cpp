#include "cli/activity_events.h"

#include <cstdio>
#include <vector>

#include "splitter/read/kvx_result.h"
#include "splitter/write/kvx_activity.h"
#include "splitter/write/kvx_activity_stretches.h"
#include "splitter/write/kvx_split.h"

namespace kvxsplit {

namespace {

// Where the channel's second 0 lies on the recording's clock, in seconds:
// the figures count from the channel's first picture, and a camera
// switched on late has its first picture later than the recording's start.
double ChannelStart(const kvx_channel_activity& figures) {
    const int64_t zero = kvx_clock_zero_ms(kvx_last_split_stats());
    if (zero < 0 || figures.first_ms < zero) return 0.0;
    return static_cast<double>(figures.first_ms - zero) / 1000.0;
}

}  // namespace

bool PrintActivityEvents() {
    std::printf("channel,start,end,peak\n");
    std::vector<kvx_activity_stretch> stretches;
    for (int channel = 1; channel <= 4; ++channel) {
        kvx_channel_activity figures{};
        if (kvx_last_activity(channel, &figures) != KVX_SUCCESS) continue;
        if (kvx_find_activity_stretches(&figures, &stretches) != KVX_SUCCESS) return false;
        const double start = ChannelStart(figures);
        for (const kvx_activity_stretch& s : stretches)
            std::printf("%d,%.3f,%.3f,%llu\n", channel, start + s.first_second,
                        start + s.end_second, static_cast<unsigned long long>(s.peak_bytes));
    }
    return true;
}

}  // namespace kvxsplit
