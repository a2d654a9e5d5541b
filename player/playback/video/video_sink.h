// The channel graph's video renderer: a GStreamer video sink that takes RGB
// frames and hands each one, at its presentation time, to a FrameSlot for
// the video window to paint. It accepts the layouts the rotation filter
// gives, so no conversion sits between them.
#pragma once

#include <gst/gst.h>

namespace korvo::playback {

class FrameSlot;

// A floating sink element; `slot` must outlive the element's streaming (set
// the pipeline to NULL before freeing the slot).
GstElement* MakeVideoRenderer(const char* name, FrameSlot* slot);

}  // namespace korvo::playback
