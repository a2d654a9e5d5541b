// Waiting for a pipeline to reach the state it was last set to (its first
// picture or sound ready) without freezing the window.
//
// On the application's thread the wait runs in short steps and handles the
// pending events other than user input meanwhile: the window repaints and
// timers fire, but no click or key reaches a handler. Whatever those events
// run must leave the waiting pipeline and its owner alive. Elsewhere (no
// application, another thread) the wait simply blocks.
#pragma once

#include <gst/gst.h>

namespace korvo::playback {

// The pipeline's state-change result once it has settled or `timeout` has
// passed (GST_STATE_CHANGE_ASYNC then).
GstStateChangeReturn AwaitPreroll(GstElement* pipeline, GstClockTime timeout);

}  // namespace korvo::playback
