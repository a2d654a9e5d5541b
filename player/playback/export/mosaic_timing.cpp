/*
 * Moves times between a file's clock and the output's. SpanOfFile fixes the offset and length,
 * Place applies them to one buffer at a time, and FileEnd goes the other way. Nothing is
 * remembered between calls.
 */
#include "player/playback/export/mosaic_timing.h"

#include <algorithm>
#include <cmath>

namespace korvo::playback {
namespace {

GstClockTimeDiff Nanoseconds(double seconds) {
    return static_cast<GstClockTimeDiff>(std::llround(seconds * GST_SECOND));
}

// The start of the first output frame at or after `time`.
GstClockTime OnFrames(const OutputSpan& span, GstClockTime time) {
    if (span.rateNum <= 0 || span.rateDen <= 0) return time;
    const auto num = static_cast<guint64>(span.rateNum);
    const auto den = static_cast<guint64>(span.rateDen);
    // At 25 frames a second, 50 ms is 1.25 frames, rounded up to frame 2 at 80 ms.
    const guint64 frame = gst_util_uint64_scale_ceil(time, num, GST_SECOND * den);
    return gst_util_uint64_scale(frame, GST_SECOND * den, num);
}

}  // namespace

OutputSpan SpanOfFile(double fileStart, double in, double out) {
    OutputSpan span;
    // A file beginning at 10 s, for the range 12 s to 20 s, gets offset -2 s and length 8 s.
    span.offset = Nanoseconds(fileStart) - Nanoseconds(in);
    const GstClockTimeDiff length = Nanoseconds(out) - Nanoseconds(in);
    span.length = length > 0 ? static_cast<GstClockTime>(length) : 0;
    return span;
}

Placement Place(const OutputSpan& span, GstClockTime pts, GstClockTime duration,
                GstClockTime& outPts, GstClockTime& outDuration) {
    const GstClockTimeDiff start = static_cast<GstClockTimeDiff>(pts) + span.offset;
    const GstClockTimeDiff end = start + static_cast<GstClockTimeDiff>(duration);
    const auto length = static_cast<GstClockTimeDiff>(span.length);
    if (start >= length) return Placement::After;
    if (end <= 0) return Placement::Before;
    const GstClockTime from =
        OnFrames(span, static_cast<GstClockTime>(std::max<GstClockTimeDiff>(start, 0)));
    // Both edges round alike, so pictures that touch in the file still touch in the output.
    const GstClockTime to = OnFrames(span, static_cast<GstClockTime>(std::min(end, length)));
    // At 25 frames a second a picture from 50 to 70 ms has both edges at 80 ms.
    if (to <= from) return Placement::Before;
    outPts = from;
    outDuration = to - from;
    return Placement::Inside;
}

GstClockTimeDiff FileEnd(const OutputSpan& span) {
    // Negative when the file begins after the range's end.
    return static_cast<GstClockTimeDiff>(span.length) - span.offset;
}

}  // namespace korvo::playback
