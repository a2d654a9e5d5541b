// The one sync handler a pipeline's bus can have, shared by the parts of a
// graph that act on the pipeline's messages (its event queue, its
// transport). Every listener sees every message, on the thread that posted
// it: a streaming thread, or the UI thread for a state change it made
// itself. A listener neither keeps the message nor blocks. Nobody pops the
// bus, so every message is dropped (and released) once the listeners have
// seen it.
//
// Built on the UI thread after its listeners, destroyed before them: once
// the destructor has returned no listener is being called or will be.
#pragma once

#include <gst/gst.h>

#include <mutex>
#include <vector>

namespace korvo::playback {

class BusListener {
  public:
    virtual ~BusListener() = default;
    // Any thread; see above.
    virtual void OnBusMessage(GstMessage* message) = 0;
};

class PipelineBus {
  public:
    PipelineBus(GstElement* pipeline, std::vector<BusListener*> listeners);
    ~PipelineBus();
    PipelineBus(const PipelineBus&) = delete;
    PipelineBus& operator=(const PipelineBus&) = delete;

  private:
    // What the handler reads. The bus holds it and frees it when the
    // handler is gone and no call of it is on its way any more: GStreamer
    // may still be in a call it started before the handler was unset.
    struct Listeners {
        // Held while a message is handed out, so that the destructor waits
        // for that to end before the listeners may go.
        std::mutex lock;
        std::vector<BusListener*> list;
    };

    static GstBusSyncReply OnMessage(GstBus* bus, GstMessage* message, gpointer listeners);

    GstBus* mBus;
    Listeners* mListeners;
};

}  // namespace korvo::playback
