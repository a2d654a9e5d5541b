// What a video renderer (a GStreamer video sink) says about the frames it
// showed: the frame it holds now and its "stats" counters. Read from any
// thread; each call takes its own snapshot.
#pragma once

#include <gst/gst.h>

namespace korvo::bench {

struct SinkStats {
    guint64 rendered = 0;  // frames shown
    guint64 dropped = 0;   // frames dropped as late
};

// Time stamp (buffer PTS) of the frame the renderer holds as shown, or -1.
gint64 ShownFrameTime(GstElement* renderer);

// Stream time of that frame (its time stamp through its segment: the
// position in the file, whatever the rate), or -1.
gint64 ShownStreamTime(GstElement* renderer);

// The counters; zeros when the renderer has none.
SinkStats ReadSinkStats(GstElement* renderer);

}  // namespace korvo::bench
