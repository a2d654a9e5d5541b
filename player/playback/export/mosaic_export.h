// "Export view": the channels of a MosaicRequest composed into one 2x2
// picture (mosaic_layout.h) with the recording time burnt in its corner,
// encoded as H.264 (x264, main profile, 4:2:0) with the sound as AAC, in
// an MP4 file whose index comes first (plays while it downloads). Built
// and driven on the UI thread; its events (the end, a failure) are queued
// on GStreamer threads and announced through the notify callback, which
// must only post to the UI thread. The file is written under a temporary
// name beside the target and renamed to it when complete; unless the
// export completes, nothing is left.
#pragma once

#include <gst/gst.h>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/com/unknown.h"
#include "player/playback/export/mosaic_branches.h"
#include "player/playback/export/mosaic_request.h"
#include "player/playback/export/partial_file.h"

namespace korvo::playback {

// x264's speed preset: four VGA channels at 4 to 5 times real time on two
// busy cores (bench/view_export; "veryfast" reached about 3 times), with
// the quality held by the constant-quality value.
inline constexpr char kMosaicSpeedPreset[] = "superfast";

class MosaicExport {
  public:
    enum class Step { Running = 1, Completed = 2, Failed = 3 };
    // Called on a GStreamer thread for every queued event.
    using Notify = std::function<void()>;

    explicit MosaicExport(Notify notify);
    // Aborts an export that has not completed.
    ~MosaicExport();
    MosaicExport(const MosaicExport&) = delete;
    MosaicExport& operator=(const MosaicExport&) = delete;

    // Builds and runs the graph. False when it cannot be built or started
    // (nothing is left on disk; Failure() says why).
    bool Start(const MosaicRequest& request);

    // Takes the queued events: Completed once the file is in place, Failed
    // (Failure() says why, nothing left on disk) after an error, Running
    // otherwise.
    Step ProcessEvents();

    // Stops a running export and removes its unfinished file.
    void Abort();

    // The share of the range written so far, 0 to 1.
    double Progress() const;
    const std::string& Failure() const { return mFailure; }
    // The request had a sound that could not be read: the file has pictures only.
    bool SoundLeftOut() const { return mSoundLeftOut; }

  private:
    struct Event {
        bool complete = false;
        std::string error;
    };

    bool Build(const MosaicRequest& request);
    bool AddOutput(const MosaicRequest& request, GstElement*& compositor, GstElement*& mux);
    bool AddChannels(const MosaicRequest& request, GstElement* compositor);
    void Release();
    bool Fail(const std::string& why);

    static GstBusSyncReply OnBusMessage(GstBus* bus, GstMessage* message, gpointer self);
    static GstPadProbeReturn OnMosaicFrame(GstPad* pad, GstPadProbeInfo* info, gpointer self);
    void Queue(Event event);

    GstElement* mGraph = nullptr;
    PartialFile mFile;
    std::vector<IUnknown*> mFilters;  // rotation filters of turned channels
    std::string mFailure;
    bool mSoundLeftOut = false;
    // Set before the graph runs (under mLock); read by the frame probe.
    double mInSeconds = 0.0;
    GstClockTime mLength = 0;
    MosaicRate mRate;
    std::atomic<GstClockTime> mWritten{0};

    // Guards the event queue and the notify callback between the bus
    // handler (GStreamer threads) and the UI thread, and publishes
    // mInSeconds and mWritten to the frame probe.
    std::mutex mLock;
    std::deque<Event> mEvents;
    Notify mNotify;
};

}  // namespace korvo::playback
