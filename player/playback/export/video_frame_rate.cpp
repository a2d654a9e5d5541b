#include "player/playback/export/video_frame_rate.h"

#include <gst/app/gstappsink.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "player/playback/sources/demuxed_video_reader.h"

namespace korvo::playback {
namespace {

// Enough frames to average the millisecond rounding away; few enough to
// read in a moment.
constexpr int kFramesToRead = 16;
constexpr GstClockTime kPullTimeout = 2 * GST_SECOND;

// The container stores stamps to the millisecond, so each spacing may be off
// by up to that much; along a run of frames the errors cancel but for the
// run's two ends.
constexpr double kStampResolution = 1e6;

struct Spacing {
    double mean = 0.0;
    double uncertainty = 0.0;
};

std::vector<double> Spacings(const std::vector<GstClockTime>& times) {
    std::vector<double> spacings;
    for (std::size_t i = 1; i < times.size(); ++i) {
        if (!GST_CLOCK_TIME_IS_VALID(times[i]) || !GST_CLOCK_TIME_IS_VALID(times[i - 1])) continue;
        if (times[i] > times[i - 1])
            spacings.push_back(static_cast<double>(times[i] - times[i - 1]));
    }
    return spacings;
}

// The mean of the spacings near the median: gaps of dropped frames and
// bunched frames stay out of it.
Spacing TypicalSpacing(const std::vector<double>& spacings) {
    std::vector<double> sorted = spacings;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    double sum = 0.0;
    int count = 0;
    int runs = 0;
    bool inRun = false;
    for (double s : spacings) {
        const bool typical = s >= median * 0.5 && s <= median * 1.5;
        if (typical) {
            sum += s;
            ++count;
            if (!inRun) ++runs;
        }
        inRun = typical;
    }
    return {sum / count, kStampResolution * runs / count};
}

FrameRate ToFraction(const Spacing& spacing) {
    const double fps = static_cast<double>(GST_SECOND) / spacing.mean;
    const double whole = std::round(fps);
    if (whole >= 1.0 &&
        std::fabs(static_cast<double>(GST_SECOND) / whole - spacing.mean) <= spacing.uncertainty)
        return {static_cast<int>(whole), 1};
    const long thousandths = std::lround(fps * 1000.0);
    const long divisor = std::gcd(thousandths, 1000L);
    return {static_cast<int>(thousandths / divisor), static_cast<int>(1000L / divisor)};
}

std::vector<GstClockTime> FirstFrameTimes(GstElement* pipeline, GstAppSink* sink) {
    std::vector<GstClockTime> times;
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        return times;
    while (static_cast<int>(times.size()) < kFramesToRead) {
        GstSample* sample = gst_app_sink_try_pull_sample(sink, kPullTimeout);
        if (sample == nullptr) break;  // end of stream, an error, or nothing in time
        times.push_back(GST_BUFFER_PTS(gst_sample_get_buffer(sample)));
        gst_sample_unref(sample);
    }
    return times;
}

}  // namespace

bool FrameRateOfTimes(const std::vector<GstClockTime>& times, FrameRate& rate) {
    const std::vector<double> spacings = Spacings(times);
    if (spacings.empty()) return false;
    rate = ToFraction(TypicalSpacing(spacings));
    return rate.num > 0;
}

bool MeasureFrameRate(const std::string& path, FrameRate& rate) {
    GstAppSink* sink = nullptr;
    GstElement* pipeline = MakeDemuxedVideoReader(path, "frame-rate", kFramesToRead, &sink);
    if (pipeline == nullptr) return false;
    const std::vector<GstClockTime> times = FirstFrameTimes(pipeline, sink);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return FrameRateOfTimes(times, rate);
}

}  // namespace korvo::playback
