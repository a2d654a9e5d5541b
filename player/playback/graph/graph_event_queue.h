// The events of one graph: filled by the pipeline's bus sync handler on
// GStreamer threads, drained by the graph on the UI thread. Each queued event
// is announced to the notify window (if any) by posting kGraphNotifyEvent;
// the queue itself never touches the window beyond posting to it.
#pragma once

#include <gst/gst.h>

#include <QObject>
#include <deque>
#include <mutex>

namespace korvo::playback {

class GraphEventQueue {
  public:
    explicit GraphEventQueue(GstElement* pipeline);
    ~GraphEventQueue();
    GraphEventQueue(const GraphEventQueue&) = delete;
    GraphEventQueue& operator=(const GraphEventQueue&) = delete;

    // UI thread. Null stops the announcements; events still queue. The
    // caller clears the window before that window goes away.
    void SetNotifyWindow(QObject* window);
    // Takes the oldest event code; false when the queue is empty.
    bool Take(long& code);

  private:
    static GstBusSyncReply OnMessage(GstBus* bus, GstMessage* message, gpointer self);
    void Queue(long code);

    GstBus* mBus;
    std::mutex mLock;
    std::deque<long> mEvents;
    QObject* mWindow = nullptr;
};

}  // namespace korvo::playback
