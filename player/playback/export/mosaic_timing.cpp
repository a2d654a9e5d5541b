#include "player/playback/export/mosaic_timing.h"

#include <algorithm>
#include <cmath>

namespace korvo::playback {
namespace {

GstClockTimeDiff Nanoseconds(double seconds) {
    return static_cast<GstClockTimeDiff>(std::llround(seconds * GST_SECOND));
}

}  // namespace

OutputSpan SpanOfFile(double fileStart, double in, double out) {
    OutputSpan span;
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
    const GstClockTimeDiff from = std::max<GstClockTimeDiff>(start, 0);
    outPts = static_cast<GstClockTime>(from);
    outDuration = static_cast<GstClockTime>(std::min(end, length) - from);
    return Placement::Inside;
}

GstClockTimeDiff FileEnd(const OutputSpan& span) {
    return static_cast<GstClockTimeDiff>(span.length) - span.offset;
}

}  // namespace korvo::playback
