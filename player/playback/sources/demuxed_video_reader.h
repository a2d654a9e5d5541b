// A pipeline that reads a channel file's video frames as they are stored,
// without decoding them: the frames' times and sizes, quickly.
#pragma once

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <string>

namespace korvo::playback {

// The demuxer and a sink that hands over its buffers, not yet running; the
// sink holds at most `maxBuffers` unread frames, so the reader reads no
// further ahead than that. Null when the file is no container.
GstElement* MakeDemuxedVideoReader(const std::string& path, const char* name, guint maxBuffers,
                                   GstAppSink** sink);

}  // namespace korvo::playback
