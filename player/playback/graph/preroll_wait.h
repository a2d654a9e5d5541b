// Waiting for a pipeline to reach the state it was last set to (its first
// picture or sound ready) without freezing the window.
//
// On the application's thread the wait runs a nested event loop that
// handles the pending events other than user input: the window repaints and
// timers fire, but no click or key reaches a handler. Whatever those events
// run must leave the waiting pipeline and its owner alive. The loop ends
// when the pipeline's owner passes on a message of the pipeline (Wake) after
// which the change has ended or failed, or at the timeout. Elsewhere (no
// application, another thread) the wait blocks in GStreamer's own wait.
#pragma once

#include <gst/gst.h>

class QEventLoop;

namespace korvo::playback {

class PrerollWait {
  public:
    // UI thread: the pipeline posted a message after which its state change
    // may have ended; a wait in progress looks again.
    void Wake();

    // The pipeline's state-change result once it has settled (an element's
    // error fails the change) or `timeout` has passed (GST_STATE_CHANGE_ASYNC
    // then).
    GstStateChangeReturn Await(GstElement* pipeline, GstClockTime timeout);

  private:
    // The loop of the innermost wait in progress: UI thread only.
    QEventLoop* mLoop = nullptr;
};

}  // namespace korvo::playback
