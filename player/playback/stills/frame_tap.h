// The frame tap of a channel chain: a probe on the decoder's output that
// records the media type of the decoded frames and hands each wanted frame,
// as YV12 or YUY2 rows back to back, to the graph's frame callback.
//
// The probe runs on the decoder's streaming thread; the type it records is
// read by the callback on that same thread. The UI thread only attaches the
// tap and destroys it, with the pipeline's streaming stopped.
#pragma once

#include <gst/gst.h>
#include <gst/video/video.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "player/playback/stills/grab_type.h"
#include "player/playback/stills/sample_grabber_cb.h"

namespace korvo::playback {

class FrameTap {
  public:
    // `wanted` is asked, with the frame's stream time in seconds (negative
    // when unknown), whether the frame is to be handed over at all: frames
    // are repacked only when someone wants them.
    // `flushed` is called on the streaming thread when a flush has passed.
    FrameTap(ISampleGrabberCB* callback, GrabMediaType* grabType,
             std::function<bool(double)> wanted, std::function<void()> flushed = {});
    ~FrameTap();
    FrameTap(const FrameTap&) = delete;
    FrameTap& operator=(const FrameTap&) = delete;

    // Starts watching `pad` (a reference is kept until destruction).
    void Attach(GstPad* pad);

  private:
    static GstPadProbeReturn OnProbe(GstPad* pad, GstPadProbeInfo* info, gpointer self);
    void OnEvent(GstEvent* event);
    void OnBuffer(GstBuffer* buffer);
    double StreamSeconds(GstBuffer* buffer) const;
    bool Repack(GstBuffer* buffer);

    ISampleGrabberCB* mCallback;
    GrabMediaType* mGrabType;
    std::function<bool(double)> mWanted;
    std::function<void()> mFlushed;
    GstPad* mPad = nullptr;
    gulong mProbe = 0;
    GstVideoInfo mInfo;
    bool mKnownFormat = false;
    GstSegment mSegment;
    std::vector<std::uint8_t> mFrame;
};

}  // namespace korvo::playback
