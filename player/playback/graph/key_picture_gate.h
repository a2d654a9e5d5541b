// The decoder of a channel graph decodes from a key picture, always.
//
// A predicted picture needs the pictures before it back to the last key
// picture; decoded without them it comes out as grey blocks with smears of
// colour. The demuxer cannot be trusted to start there after a seek: it
// starts at the packet its file's index names for the second of the target,
// and the index of a split channel file names the packet that covers that
// second, not the key picture before it. So the gate on the decoder's input:
//
//  - moves the start of every flushing seek some seconds back (the look-back)
//    and puts the segment that comes back at the asked time again, so that
//    the decoder gets the key picture before the target and decodes up to
//    the target, showing nothing before it;
//  - lets no predicted picture through after a flush or at the start of the
//    stream until a key picture has passed;
//  - when the first key picture after a seek lies after the target, the
//    look-back was too short: it drops what follows and seeks again, twice
//    as far back, until it reads from the start of the file;
//  - when the stream ends before the target (a seek to the end, or beyond
//    the last picture), seeks to the last picture that came instead, so that
//    the pane shows it rather than the picture from before the seek.
//
// Seeks come on the thread that seeks; buffers and downstream events on the
// streaming thread; repeated seeks are sent from GStreamer's own worker
// thread (gst_element_call_async), never from the streaming thread.
#pragma once

#include <gst/gst.h>

#include <mutex>

namespace korvo::playback {

class KeyPictureGate {
  public:
    // `pipeline` is the graph's pipeline, which repeated seeks are sent to;
    // it must outlive the gate.
    explicit KeyPictureGate(GstElement* pipeline);
    // Stop the pipeline's streaming first.
    ~KeyPictureGate();
    KeyPictureGate(const KeyPictureGate&) = delete;
    KeyPictureGate& operator=(const KeyPictureGate&) = delete;

    // Watches the decoder's input pad (a reference is kept).
    void Attach(GstPad* decoderInput);

  private:
    // The last flushing seek and how far it has come.
    struct Seek {
        bool active = false;
        guint32 seqnum = 0;
        double rate = 1.0;
        GstSeekFlags flags = GST_SEEK_FLAG_NONE;
        GstSeekType stopType = GST_SEEK_TYPE_NONE;
        gint64 stop = -1;
        // The time asked for, and where the demuxer was sent instead.
        GstClockTime target = 0;
        GstClockTime readFrom = 0;
        // The last picture let through since the seek.
        GstClockTime lastPassed = GST_CLOCK_TIME_NONE;
        // Its flush has passed: what comes now was read for it. Until then
        // the pictures of the position before may still come, and must not
        // be taken for the seek's.
        bool flushed = false;
        // A repeated seek is on its way: nothing passes until its flush.
        bool repeating = false;
        // Sent once to the last picture after the stream ended short.
        bool sentToLast = false;
    };

    static GstPadProbeReturn OnProbe(GstPad* pad, GstPadProbeInfo* info, gpointer self);
    GstPadProbeReturn OnSeek(GstPadProbeInfo* info);
    GstPadProbeReturn OnEvent(GstPadProbeInfo* info);
    GstPadProbeReturn OnBuffer(GstBuffer* buffer);
    // Seeks the pipeline to `start` again from the worker thread, as part
    // of the seek in hand, under a number of its own (mLock held).
    void Repeat(GstClockTime start);

    GstElement* const mPipeline;
    GstPad* mPad = nullptr;
    gulong mProbe = 0;
    std::mutex mLock;
    bool mNeedKey = true;
    GstClockTime mLookBack;
    Seek mSeek;
};

}  // namespace korvo::playback
