/*
 * Turns a slider position into a share of its range, that share into a linear gain through
 * GStreamer's cubic scale, and the gain into hundredths of a decibel.
 */
#include "player/mainwindow/volume_scale.h"

#include <gst/audio/streamvolume.h>

#include <algorithm>
#include <cmath>

namespace korvo::mainwindow {
namespace {

constexpr long kSilence = -10000;

}  // namespace

long VolumeLevelAt(int position, int range) {
    if (range <= 0) return 0;
    const double share = std::clamp(static_cast<double>(position) / range, 0.0, 1.0);
    const double gain = gst_stream_volume_convert_volume(GST_STREAM_VOLUME_FORMAT_CUBIC,
                                                         GST_STREAM_VOLUME_FORMAT_LINEAR, share);
    // The logarithm of zero is minus infinity, which lround cannot represent.
    if (gain <= 0.0) return kSilence;
    // Half the travel gives a gain of 0.125 and so a level of -1806.
    const long level = std::lround(2000.0 * std::log10(gain));
    return std::clamp(level, kSilence, 0L);
}

}  // namespace korvo::mainwindow
