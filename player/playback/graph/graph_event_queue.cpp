/*
 * Turns bus messages into event codes that wait in a mutex-guarded queue. OnBusMessage pushes a
 * code through Queue, which also posts a Qt event when a window is set, and Take hands the codes
 * out in arrival order. The loss of the output travels beside the codes as a separate flag.
 */
#include "player/playback/graph/graph_event_queue.h"

#include <QCoreApplication>
#include <QEvent>
#include <utility>

#include "player/playback/graph/graph_event.h"

namespace korvo::playback {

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

bool GraphEventQueue::TakeOutputLoss() {
    std::lock_guard<std::mutex> hold(mLock);
    // Reading and clearing happen under one lock, so several sink errors before a call yield a
    // single true.
    return std::exchange(mOutputLost, false);
}

void GraphEventQueue::Queue(long code) {
    std::lock_guard<std::mutex> hold(mLock);
    mEvents.push_back(code);
    // Posting while mLock is held means that once SetNotifyWindow(nullptr) returns, no later post
    // can reach the old window. Qt takes ownership of the event.
    if (mWindow != nullptr) QCoreApplication::postEvent(mWindow, new QEvent(kGraphNotifyEvent));
}

void GraphEventQueue::OnBusMessage(GstMessage* message) {
    switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_EOS:
            Queue(EC_COMPLETE);
            break;
        case GST_MESSAGE_ERROR: {
            GError* error = nullptr;
            gst_message_parse_error(message, &error, nullptr);
            GST_WARNING_OBJECT(GST_MESSAGE_SRC(message), "playback aborted: %s",
                               error != nullptr ? error->message : "stream error");
            g_clear_error(&error);
            GstObject* source = GST_MESSAGE_SRC(message);
            if (source != nullptr && GST_OBJECT_FLAG_IS_SET(source, GST_ELEMENT_FLAG_SINK)) {
                // The flag is set before the code is queued, so whoever takes that code already
                // finds it. The inner scope frees mLock, which Queue locks again and which is not
                // recursive.
                std::lock_guard<std::mutex> hold(mLock);
                mOutputLost = true;
            }
            Queue(EC_USERABORT);
            break;
        }
        default:
            break;
    }
}

}  // namespace korvo::playback
