#include "player/playback/graph/pipeline_bus.h"

namespace korvo::playback {

PipelineBus::PipelineBus(GstElement* pipeline, std::vector<BusListener*> listeners)
    : mBus(gst_pipeline_get_bus(GST_PIPELINE(pipeline))), mListeners(new Listeners) {
    {
        // Taken by the handler too: whatever the listeners were given before
        // this point is seen by the threads that call them.
        std::lock_guard<std::mutex> hold(mListeners->lock);
        mListeners->list = std::move(listeners);
    }
    gst_bus_set_sync_handler(mBus, &PipelineBus::OnMessage, mListeners,
                             [](gpointer data) { delete static_cast<Listeners*>(data); });
}

PipelineBus::~PipelineBus() {
    {
        std::lock_guard<std::mutex> hold(mListeners->lock);
        mListeners->list.clear();
    }
    // Frees mListeners, now or when a call on its way has ended.
    gst_bus_set_sync_handler(mBus, nullptr, nullptr, nullptr);
    gst_object_unref(mBus);
}

GstBusSyncReply PipelineBus::OnMessage(GstBus*, GstMessage* message, gpointer data) {
    auto* listeners = static_cast<Listeners*>(data);
    {
        std::lock_guard<std::mutex> hold(listeners->lock);
        for (BusListener* listener : listeners->list) listener->OnBusMessage(message);
    }
    // A dropped message is the handler's to release.
    gst_message_unref(message);
    return GST_BUS_DROP;
}

}  // namespace korvo::playback
