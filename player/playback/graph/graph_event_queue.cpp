#include "player/playback/graph/graph_event_queue.h"

#include <QCoreApplication>
#include <QEvent>

#include "player/playback/graph/graph_event.h"

namespace korvo::playback {

GraphEventQueue::GraphEventQueue(GstElement* pipeline)
    : mBus(gst_pipeline_get_bus(GST_PIPELINE(pipeline))) {
    gst_bus_set_sync_handler(mBus, &GraphEventQueue::OnMessage, this, nullptr);
}

GraphEventQueue::~GraphEventQueue() {
    gst_bus_set_sync_handler(mBus, nullptr, nullptr, nullptr);
    gst_object_unref(mBus);
}

void GraphEventQueue::SetNotifyWindow(QObject* window) {
    std::lock_guard<std::mutex> hold(mLock);
    mWindow = window;
}

bool GraphEventQueue::Take(long& code) {
    std::lock_guard<std::mutex> hold(mLock);
    if (mEvents.empty()) return false;
    code = mEvents.front();
    mEvents.pop_front();
    return true;
}

void GraphEventQueue::Queue(long code) {
    std::lock_guard<std::mutex> hold(mLock);
    mEvents.push_back(code);
    if (mWindow != nullptr) QCoreApplication::postEvent(mWindow, new QEvent(kGraphNotifyEvent));
}

GstBusSyncReply GraphEventQueue::OnMessage(GstBus*, GstMessage* message, gpointer self) {
    auto* queue = static_cast<GraphEventQueue*>(self);
    switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_EOS:
            queue->Queue(EC_COMPLETE);
            break;
        case GST_MESSAGE_ERROR: {
            GError* error = nullptr;
            gst_message_parse_error(message, &error, nullptr);
            GST_WARNING_OBJECT(GST_MESSAGE_SRC(message), "playback aborted: %s",
                               error != nullptr ? error->message : "stream error");
            g_clear_error(&error);
            queue->Queue(EC_USERABORT);
            break;
        }
        default:
            break;
    }
    // Nobody pops the bus: everything of interest has been taken here. A
    // dropped message is the handler's to release.
    gst_message_unref(message);
    return GST_BUS_DROP;
}

}  // namespace korvo::playback
