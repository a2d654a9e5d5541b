// The frame rate the AVI header gets: from stamps rounded to the
// millisecond as the container stores them, and from real channel files.
#include "player/playback/export/video_frame_rate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/playback/test_support.h"

namespace korvo::playback::test {
namespace {

// `count` frames at `fps`, each stamp rounded to the millisecond; `skip`
// leaves frame numbers out as a recorder that drops frames does.
std::vector<GstClockTime> Stamps(double fps, int count, std::vector<int> skip = {}) {
    std::vector<GstClockTime> times;
    for (int i = 0; i < count; ++i) {
        if (std::find(skip.begin(), skip.end(), i) != skip.end()) continue;
        times.push_back(static_cast<GstClockTime>(std::llround(i * 1000.0 / fps)) * GST_MSECOND);
    }
    return times;
}

struct RateCase {
    const char* name;
    std::vector<GstClockTime> times;
    bool found;
    int num;
    int den;
};

TEST(FrameRateOfTimes, Table) {
    const std::vector<RateCase> cases = {
        {"25 fps", Stamps(25, 16), true, 25, 1},
        {"30 fps, rounded stamps", Stamps(30, 16), true, 30, 1},
        {"30 fps, two frames", Stamps(30, 2), true, 30, 1},
        {"60 fps", Stamps(60, 16), true, 60, 1},
        {"59 fps", Stamps(59, 16), true, 59, 1},
        {"12.5 fps", Stamps(12.5, 16), true, 25, 2},
        {"7.5 fps", Stamps(7.5, 16), true, 15, 2},
        {"25 fps, frames dropped", Stamps(25, 16, {3, 4, 9}), true, 25, 1},
        {"one frame", Stamps(25, 1), false, 0, 1},
        {"no frames", {}, false, 0, 1},
        {"all at one time", {0, 0, 0}, false, 0, 1},
        {"no stamps", {GST_CLOCK_TIME_NONE, GST_CLOCK_TIME_NONE}, false, 0, 1},
    };
    for (const RateCase& c : cases) {
        FrameRate rate;
        EXPECT_EQ(FrameRateOfTimes(c.times, rate), c.found) << c.name;
        if (!c.found) continue;
        EXPECT_EQ(rate.num, c.num) << c.name;
        EXPECT_EQ(rate.den, c.den) << c.name;
    }
}

// The demuxer's own stamps of the split channel files.
TEST(MeasureFrameRate, ChannelFiles) {
    struct {
        const char* file;
        bool found;
        int num;
    } cases[] = {
        {"vga/Video1.kvx", true, 25},
        {"ntsc/Video4.kvx", true, 30},
        {"ntsc/Video1.kvx", false, 0},  // empty: nothing of channel 1
        {"vga/Audio1.wav", false, 0},
    };
    for (const auto& c : cases) {
        FrameRate rate;
        EXPECT_EQ(MeasureFrameRate(Media(c.file), rate), c.found) << c.file;
        if (c.found) {
            EXPECT_EQ(rate.num, c.num) << c.file;
            EXPECT_EQ(rate.den, 1) << c.file;
        }
    }
}

}  // namespace
}  // namespace korvo::playback::test
