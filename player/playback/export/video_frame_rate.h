// The frame rate of a channel file's video. The demuxer gives the stream no
// rate, but an AVI needs one in its header: it is taken from the frames' own
// time stamps, which the container stores to the millisecond.
#pragma once

#include <gst/gst.h>

#include <string>
#include <vector>

namespace korvo::playback {

struct FrameRate {
    int num = 0;
    int den = 1;
};

// The rate of frames presented at `times` (nanoseconds, in order). The
// typical spacing decides, so a dropped frame or a late one does not. A
// whole number of frames a second that the stamps, rounded to the
// millisecond, cannot tell apart from the measure is taken as it is; any
// other rate is given to a thousandth. False for fewer than two distinct
// times.
bool FrameRateOfTimes(const std::vector<GstClockTime>& times, FrameRate& rate);

// Reads the first frames of the channel file's video (without decoding
// them) and answers their rate. False when the file has no video or fewer
// than two frames.
bool MeasureFrameRate(const std::string& path, FrameRate& rate);

}  // namespace korvo::playback
