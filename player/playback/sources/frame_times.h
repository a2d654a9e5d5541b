// Where a frame step goes: the times of a channel file's pictures around a
// given time, read from the container without decoding anything.
#pragma once

#include <gst/gst.h>

#include <string>

namespace korvo::playback {

// The picture on show at `from` (stream time, ns) is the last one at or
// before it. Answers the time of the picture before that one, or with
// `forward` of the one after it. False when there is none (the first or
// last picture is on show) or the file cannot be read.
bool AdjacentFrameTime(const std::string& path, GstClockTime from, bool forward,
                       GstClockTime& found);

}  // namespace korvo::playback
