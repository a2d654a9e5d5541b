// Audio outputs plugged in or taken out while the program runs: a started
// GStreamer device monitor (audio sinks) whose bus messages are handed to
// the UI thread. Starting it announces every output already there as
// added, so the receiver tells new outputs from known ones itself.
//
// The monitor's providers do not always follow their server: the sound
// server's provider neither removes its outputs when the server goes nor
// adds them when it is back. Restart makes the monitor anew, which asks
// the providers again.
//
// Built, restarted and destroyed on the UI thread; the report is called
// there, never after the watch is gone.
#pragma once

#include <gst/gst.h>

#include <QObject>
#include <functional>
#include <memory>
#include <mutex>

#include "player/playback/devices/audio_device_list.h"

namespace korvo::playback {

class AudioDeviceWatch : public QObject {
  public:
    // `added` false: the output was taken out.
    using Report = std::function<void(const AudioDeviceCandidate& output, bool added)>;

    explicit AudioDeviceWatch(Report report, QObject* parent = nullptr);
    ~AudioDeviceWatch() override;
    AudioDeviceWatch(const AudioDeviceWatch&) = delete;
    AudioDeviceWatch& operator=(const AudioDeviceWatch&) = delete;

    // Stops the monitor there is and starts a new one; false when it does
    // not start.
    bool Restart();

  private:
    // What the bus handler reads, on the thread that posts the message. The
    // bus frees it once the handler is unset and no call is on its way.
    struct Relay {
        std::mutex lock;
        AudioDeviceWatch* watch = nullptr;
    };

    static GstBusSyncReply OnMessage(GstBus* bus, GstMessage* message, gpointer relay);
    void Stop();

    Report mReport;
    GstDeviceMonitor* mMonitor = nullptr;
    Relay* mRelay = nullptr;
};

}  // namespace korvo::playback
