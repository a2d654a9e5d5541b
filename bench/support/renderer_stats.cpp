/*
 * Reads a video sink through its GObject properties. Both time functions share one helper that
 * looks at the last sample, and the counters come from the stats structure. Each property read
 * hands over an object that is released here before returning.
 */
#include "bench/support/renderer_stats.h"

namespace korvo::bench {

namespace {

// The held frame's time stamp, or with `stream` its stream time; -1 when
// there is no frame or no such time.
gint64 HeldFrameTime(GstElement* renderer, bool stream) {
    GstSample* sample = nullptr;
    g_object_get(renderer, "last-sample", &sample, nullptr);
    if (sample == nullptr) return -1;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    gint64 time = -1;
    if (buffer != nullptr && GST_BUFFER_PTS_IS_VALID(buffer)) {
        const GstClockTime pts = GST_BUFFER_PTS(buffer);
        const GstSegment* segment = gst_sample_get_segment(sample);
        guint64 position = 0;
        // The conversion returns 1 for a positive result, -1 for a negative one and 0 on failure,
        // so a time before the stream's start also gives -1. With segment start 10 s, time 0 and
        // applied rate 1, a PTS of 12 s becomes 2 s.
        if (!stream)
            time = static_cast<gint64>(pts);
        else if (segment != nullptr &&
                 gst_segment_to_stream_time_full(segment, GST_FORMAT_TIME, pts, &position) > 0)
            time = static_cast<gint64>(position);
    }
    gst_sample_unref(sample);
    return time;
}

}  // namespace

gint64 ShownFrameTime(GstElement* renderer) {
    return HeldFrameTime(renderer, false);
}

gint64 ShownStreamTime(GstElement* renderer) {
    return HeldFrameTime(renderer, true);
}

SinkStats ReadSinkStats(GstElement* renderer) {
    SinkStats out;
    GstStructure* stats = nullptr;
    g_object_get(renderer, "stats", &stats, nullptr);
    if (stats == nullptr) return out;
    // A missing field leaves its counter at the default 0.
    gst_structure_get_uint64(stats, "rendered", &out.rendered);
    gst_structure_get_uint64(stats, "dropped", &out.dropped);
    gst_structure_free(stats);
    return out;
}

}  // namespace korvo::bench
