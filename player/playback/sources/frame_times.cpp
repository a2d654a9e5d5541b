#include "player/playback/sources/frame_times.h"

#include <memory>

#include "player/playback/sources/demuxed_video_reader.h"

namespace korvo::playback {
namespace {

// A few frames are read ahead while the times are looked at, never the file.
constexpr guint kReadAhead = 8;
constexpr GstClockTime kWait = 5 * GST_SECOND;
// The demuxer seeks to a key picture, so the search starts this far before
// `from` and reads forward; recordings keep a key picture every second or
// two. Where that is not far enough back, the search looks further.
constexpr GstClockTime kFirstLookBack = 2 * GST_SECOND;
constexpr GstClockTime kLookBackGrowth = 4;

enum class Scan { Found, LookFurther, Nothing };

struct PipelineDeleter {
    void operator()(GstElement* pipeline) const {
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
    }
};
using Pipeline = std::unique_ptr<GstElement, PipelineDeleter>;

bool Settled(GstElement* pipeline) {
    return gst_element_get_state(pipeline, nullptr, nullptr, kWait) == GST_STATE_CHANGE_SUCCESS;
}

// The pipeline paused at the key picture at or before `start`.
bool StartAt(GstElement* pipeline, GstClockTime start) {
    if (gst_element_set_state(pipeline, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE ||
        !Settled(pipeline)) {
        return false;
    }
    if (start > 0) {
        const auto flags = static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT |
                                                     GST_SEEK_FLAG_SNAP_BEFORE);
        if (!gst_element_seek_simple(pipeline, GST_FORMAT_TIME, flags,
                                     static_cast<gint64>(start)) ||
            !Settled(pipeline)) {
            return false;
        }
    }
    return gst_element_set_state(pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
}

// The next frame's stream time; false at the end of the file.
bool NextTime(GstAppSink* sink, GstClockTime& time) {
    for (;;) {
        GstSample* sample = gst_app_sink_try_pull_sample(sink, kWait);
        if (sample == nullptr) return false;
        const GstBuffer* buffer = gst_sample_get_buffer(sample);
        const GstSegment* segment = gst_sample_get_segment(sample);
        time = buffer != nullptr && segment != nullptr
                   ? gst_segment_to_stream_time(segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer))
                   : GST_CLOCK_TIME_NONE;
        gst_sample_unref(sample);
        if (GST_CLOCK_TIME_IS_VALID(time)) return true;
    }
}

// Reads from the key picture at or before `start`. A reader that landed
// after the picture looked for, or on the picture on show when looking
// back, may have passed over it.
Scan ScanFrom(const std::string& path, GstClockTime start, GstClockTime from, bool forward,
              GstClockTime& found) {
    GstAppSink* sink = nullptr;
    Pipeline pipeline(MakeDemuxedVideoReader(path, "frame-times", kReadAhead, &sink));
    if (!pipeline || !StartAt(pipeline.get(), start)) return Scan::Nothing;
    GstClockTime time = 0;
    GstClockTime shown = GST_CLOCK_TIME_NONE;
    GstClockTime before = GST_CLOCK_TIME_NONE;
    for (bool more = NextTime(sink, time); more; more = NextTime(sink, time)) {
        if (time > from) {
            if (!forward) break;
            if (!GST_CLOCK_TIME_IS_VALID(shown) && start > 0) return Scan::LookFurther;
            found = time;
            return Scan::Found;
        }
        before = shown;
        shown = time;
    }
    if (forward) return Scan::Nothing;
    if (!GST_CLOCK_TIME_IS_VALID(before)) return start > 0 ? Scan::LookFurther : Scan::Nothing;
    found = before;
    return Scan::Found;
}

}  // namespace

bool AdjacentFrameTime(const std::string& path, GstClockTime from, bool forward,
                       GstClockTime& found) {
    for (GstClockTime lookBack = kFirstLookBack;; lookBack *= kLookBackGrowth) {
        const GstClockTime start = from > lookBack ? from - lookBack : 0;
        switch (ScanFrom(path, start, from, forward, found)) {
            case Scan::Found:
                return true;
            case Scan::Nothing:
                return false;
            case Scan::LookFurther:
                if (start == 0) return false;
                break;
        }
    }
}

}  // namespace korvo::playback
