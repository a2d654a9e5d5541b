// The export graph: a second pipeline, without renderer, that copies one
// channel file's video stream as it is (no decoding, no rotation) and the
// recording's sound into one AVI file. Built and driven on the UI thread;
// its events (the end of the file, a failure) are queued on GStreamer
// threads and announced through the notify callback, which must only post
// to the UI thread. The target file belongs to the graph from the start:
// unless the export completes, the graph removes it.
#pragma once

#include <gst/gst.h>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

namespace korvo::playback {

class AviExportGraph {
  public:
    enum class Step { Running = 1, Completed = 2, Failed = 3 };
    // Called on a GStreamer thread for every queued event.
    using Notify = std::function<void()>;

    explicit AviExportGraph(Notify notify);
    // Aborts an export that has not completed.
    ~AviExportGraph();
    AviExportGraph(const AviExportGraph&) = delete;
    AviExportGraph& operator=(const AviExportGraph&) = delete;

    // Builds and runs the graph writing `video`'s stream and, when `audio`
    // is not empty, the sound of that WAV file decoded to PCM (no AVI muxer
    // here takes MS ADPCM) into `target`, an existing file the caller
    // created. False when the graph cannot be built or started; the target
    // is then removed and Failure() says why.
    bool StartChannelExport(const std::string& audio, const std::string& video,
                            const std::string& target);

    // Limits the following exports to a span of the channel: the pictures
    // from `start` (the time of a key picture, so that the file begins with
    // one) up to those before `stop`, and the sound blocks that overlap the
    // span. Times are the channel file's play times. Whole files again after
    // ClearRange().
    void SetRange(GstClockTime start, GstClockTime stop);
    void ClearRange() { SetRange(0, GST_CLOCK_TIME_NONE); }

    // Takes the queued events: Completed once the file is finished and the
    // graph released, Failed (the partial file removed, Failure() says why)
    // after a stream error, Running otherwise.
    Step ProcessExportEvents();

    // Stops a running export and removes its partial file.
    void Abort();

    // The share of the video written so far, 0 to 1.
    double Progress() const;
    // Why the export failed; empty while it has not.
    const std::string& Failure() const { return mFailure; }
    // The sound file was given but could not be read: the file has video
    // only.
    bool SoundLeftOut() const { return mSoundLeftOut; }

  private:
    struct Event {
        bool complete = false;
        std::string error;
    };

    bool Build(const std::string& audio, const std::string& video, const std::string& target);
    bool AddVideo(const std::string& video, GstElement* mux);
    bool AddSound(const std::string& audio, GstElement* mux);
    void WatchProgress(GstElement* element);
    void Release();
    void Fail(const std::string& why);

    static GstBusSyncReply OnBusMessage(GstBus* bus, GstMessage* message, gpointer self);
    void CutSound(GstElement* element);
    static GstPadProbeReturn OnVideoBuffer(GstPad* pad, GstPadProbeInfo* info, gpointer self);
    static GstPadProbeReturn OnSoundBuffer(GstPad* pad, GstPadProbeInfo* info, gpointer self);
    void Queue(Event event);

    GstElement* mGraph = nullptr;
    std::string mTarget;
    std::string mFailure;
    bool mSoundLeftOut = false;
    GstClockTime mVideoDuration = GST_CLOCK_TIME_NONE;
    std::atomic<GstClockTime> mVideoWritten{0};
    // The span to write; set on the UI thread before the graph runs, read
    // by the streaming threads only while it runs.
    GstClockTime mRangeStart = 0;
    GstClockTime mRangeStop = GST_CLOCK_TIME_NONE;
    bool mPassingVideo = true;  // streaming thread: the last stamped picture was kept

    // Guards the event queue and the notify callback between the bus
    // handler (GStreamer threads) and the UI thread.
    std::mutex mLock;
    std::deque<Event> mEvents;
    Notify mNotify;
};

}  // namespace korvo::playback
