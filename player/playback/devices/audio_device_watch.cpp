/*
 * Runs a device monitor whose messages arrive on GStreamer's threads and reach the report on the
 * watch's own Qt thread. Restart hangs a heap-made relay on the monitor's bus; OnMessage finds the
 * watch through it, and Stop empties it under its lock, so a late message meets a null pointer
 * instead of a destroyed watch.
 */
#include "player/playback/devices/audio_device_watch.h"

#include <utility>

namespace korvo::playback {

AudioDeviceWatch::AudioDeviceWatch(Report report, QObject* parent)
    : QObject(parent), mReport(std::move(report)) {}

AudioDeviceWatch::~AudioDeviceWatch() {
    Stop();
}

bool AudioDeviceWatch::Restart() {
    Stop();
    if (!gst_is_initialized()) gst_init(nullptr, nullptr);
    mMonitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(mMonitor, "Audio/Sink", nullptr);
    mRelay = new Relay;
    mRelay->watch = this;
    GstBus* bus = gst_device_monitor_get_bus(mMonitor);
    // Set before the start, because the start itself announces outputs. From here the bus owns the
    // relay and deletes it through the last argument.
    gst_bus_set_sync_handler(bus, &AudioDeviceWatch::OnMessage, mRelay,
                             [](gpointer data) { delete static_cast<Relay*>(data); });
    gst_object_unref(bus);
    return gst_device_monitor_start(mMonitor);
}

void AudioDeviceWatch::Stop() {
    if (mMonitor == nullptr) return;
    gst_device_monitor_stop(mMonitor);
    {
        // A message on its way is handed over before the watch may go.
        std::lock_guard<std::mutex> hold(mRelay->lock);
        mRelay->watch = nullptr;
    }
    GstBus* bus = gst_device_monitor_get_bus(mMonitor);
    // Unsetting the handler lets the bus run the relay's deleter, so mRelay is only cleared below,
    // not deleted.
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    gst_object_unref(mMonitor);
    mMonitor = nullptr;
    mRelay = nullptr;
}

GstBusSyncReply AudioDeviceWatch::OnMessage(GstBus*, GstMessage* message, gpointer data) {
    GstDevice* device = nullptr;
    bool added = false;
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_DEVICE_ADDED) {
        gst_message_parse_device_added(message, &device);
        added = true;
    } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_DEVICE_REMOVED) {
        gst_message_parse_device_removed(message, &device);
    }
    if (device != nullptr) {
        // The candidate keeps the device, so the reference from the parse call can go at once.
        AudioDeviceCandidate output = CandidateOfDevice(device);
        gst_object_unref(device);
        auto* relay = static_cast<Relay*>(data);
        std::lock_guard<std::mutex> hold(relay->lock);
        if (AudioDeviceWatch* watch = relay->watch) {
            // Queued to the watch's thread; dropped if the watch goes first.
            QMetaObject::invokeMethod(
                watch, [watch, output, added] { watch->mReport(output, added); },
                Qt::QueuedConnection);
        }
    }
    // A handler that answers GST_BUS_DROP must release the message itself.
    gst_message_unref(message);
    return GST_BUS_DROP;
}

}  // namespace korvo::playback
