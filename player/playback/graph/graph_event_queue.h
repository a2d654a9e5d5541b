// The events of one graph: filled from the pipeline's bus (PipelineBus) on
// GStreamer threads, drained by the graph on the UI thread. Each queued event
// is announced to the notify window (if any) by posting kGraphNotifyEvent;
// the queue itself never touches the window beyond posting to it.
#pragma once

#include <gst/gst.h>

#include <QObject>
#include <deque>
#include <mutex>

#include "player/playback/graph/pipeline_bus.h"

namespace korvo::playback {

class GraphEventQueue : public BusListener {
  public:
    GraphEventQueue() = default;
    GraphEventQueue(const GraphEventQueue&) = delete;
    GraphEventQueue& operator=(const GraphEventQueue&) = delete;

    // UI thread. Null stops the announcements; events still queue. The
    // caller clears the window before that window goes away.
    void SetNotifyWindow(QObject* window);
    // Takes the oldest event code; false when the queue is empty.
    bool Take(long& code);
    // True once after a renderer (a sink element) failed: the output it
    // plays to went away, as when the sound server is gone.
    bool TakeOutputLoss();

    // The end of the stream and errors become events; an error of a sink
    // element also marks the output lost.
    void OnBusMessage(GstMessage* message) override;

  private:
    void Queue(long code);

    std::mutex mLock;
    std::deque<long> mEvents;
    bool mOutputLost = false;
    QObject* mWindow = nullptr;
};

}  // namespace korvo::playback
