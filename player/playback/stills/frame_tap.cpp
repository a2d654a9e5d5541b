/*
 * Turns the data passing a pad into packed frames for a callback, leaving the stream itself
 * unchanged. Caps events set the picture layout and the recorded grab type, segment events set the
 * time base, and later buffers are read with both. A buffer is timed first, then offered to the
 * caller's filter, and only then mapped and copied into one reused array.
 */
#include "player/playback/stills/frame_tap.h"

#include <cstring>

namespace korvo::playback {
namespace {

// Copies `rows` rows of `rowBytes` bytes from a plane with its own stride.
std::uint8_t* CopyRows(std::uint8_t* out, const std::uint8_t* plane, gint stride, int rows,
                       int rowBytes) {
    for (int r = 0; r < rows; ++r) {
        // The stride may exceed the row: with a stride of 704 and rows of 640 bytes, row 2 is read
        // at offset 1408 and written at 1280, so the padding is dropped.
        std::memcpy(out, plane + static_cast<gssize>(r) * stride, static_cast<size_t>(rowBytes));
        out += rowBytes;
    }
    return out;
}

}  // namespace

FrameTap::FrameTap(ISampleGrabberCB* callback, GrabMediaType* grabType,
                   std::function<bool(double)> wanted, std::function<void()> flushed)
    : mCallback(callback), mGrabType(grabType), mWanted(std::move(wanted)),
      mFlushed(std::move(flushed)) {
    gst_video_info_init(&mInfo);
    gst_segment_init(&mSegment, GST_FORMAT_TIME);
}

FrameTap::~FrameTap() {
    if (mPad == nullptr) return;
    // The probe holds a bare pointer to this object, so it must go before the members it uses.
    gst_pad_remove_probe(mPad, mProbe);
    gst_object_unref(mPad);
}

void FrameTap::Attach(GstPad* pad) {
    // A second call is ignored and the first pad stays watched. Events that passed before this
    // call are not seen, so frames are skipped until the next caps event.
    if (mPad != nullptr || pad == nullptr) return;
    mPad = GST_PAD(gst_object_ref(pad));
    // The downstream event mask does not cover flush events; they have to be asked for separately.
    mProbe = gst_pad_add_probe(
        mPad,
        static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM |
                                     GST_PAD_PROBE_TYPE_EVENT_FLUSH),
        &FrameTap::OnProbe, this, nullptr);
}

GstPadProbeReturn FrameTap::OnProbe(GstPad*, GstPadProbeInfo* info, gpointer self) {
    auto* tap = static_cast<FrameTap*>(self);
    if ((info->type & GST_PAD_PROBE_TYPE_BUFFER) != 0) {
        tap->OnBuffer(GST_PAD_PROBE_INFO_BUFFER(info));
    } else if ((info->type & (GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM | GST_PAD_PROBE_TYPE_EVENT_FLUSH)) != 0) {
        tap->OnEvent(GST_PAD_PROBE_INFO_EVENT(info));
    }
    return GST_PAD_PROBE_OK;
}

// The frames go out as YV12 (planar 4:2:0 in either chroma order comes in)
// or YUY2; other layouts are recorded as video nothing can be made of.
void FrameTap::OnEvent(GstEvent* event) {
    if (GST_EVENT_TYPE(event) == GST_EVENT_FLUSH_STOP) {
        if (mFlushed) mFlushed();
        return;
    }
    if (GST_EVENT_TYPE(event) == GST_EVENT_SEGMENT) {
        const GstSegment* segment = nullptr;
        gst_event_parse_segment(event, &segment);
        if (segment != nullptr && segment->format == GST_FORMAT_TIME) mSegment = *segment;
        return;
    }
    if (GST_EVENT_TYPE(event) != GST_EVENT_CAPS) return;
    GstCaps* caps = nullptr;
    gst_event_parse_caps(event, &caps);
    // Caps that cannot be parsed leave the grab type as it was and hold frames back until good
    // caps arrive.
    mKnownFormat = caps != nullptr && gst_video_info_from_caps(&mInfo, caps);
    if (!mKnownFormat) return;
    const GstVideoFormat format = GST_VIDEO_INFO_FORMAT(&mInfo);
    const int width = GST_VIDEO_INFO_WIDTH(&mInfo);
    const int height = GST_VIDEO_INFO_HEIGHT(&mInfo);
    if (format == GST_VIDEO_FORMAT_I420 || format == GST_VIDEO_FORMAT_YV12) {
        *mGrabType = VideoGrabType(MEDIASUBTYPE_YV12, width, height, 12);
    } else if (format == GST_VIDEO_FORMAT_YUY2) {
        *mGrabType = VideoGrabType(MEDIASUBTYPE_YUY2, width, height, 16);
    } else {
        *mGrabType = VideoGrabType(GUID_NULL, width, height, 0);
        mKnownFormat = false;
    }
}

double FrameTap::StreamSeconds(GstBuffer* buffer) const {
    const GstClockTime pts = GST_BUFFER_PTS(buffer);
    if (!GST_CLOCK_TIME_IS_VALID(pts)) return -1.0;
    // At normal rate, a segment starting at 2 s with stream time 10 s turns a stamp of 3.5 s into
    // 11.5 s. A stamp outside the segment has no stream time.
    const guint64 stream = gst_segment_to_stream_time(&mSegment, GST_FORMAT_TIME, pts);
    if (!GST_CLOCK_TIME_IS_VALID(stream)) return -1.0;
    return static_cast<double>(stream) / GST_SECOND;
}

void FrameTap::OnBuffer(GstBuffer* buffer) {
    if (!mKnownFormat) return;
    const double seconds = StreamSeconds(buffer);
    if (!mWanted(seconds) || !Repack(buffer)) return;
    // The pointer leads into mFrame, which the next wanted frame overwrites, so a callee that
    // needs the picture later must copy it before returning.
    mCallback->BufferCB(seconds, mFrame.data(), static_cast<long>(mFrame.size()));
}

// The callback's layouts have rows back to back and the V plane before the
// U plane, whatever strides and plane order the decoder chose.
bool FrameTap::Repack(GstBuffer* buffer) {
    GstVideoFrame frame;
    if (!gst_video_frame_map(&frame, &mInfo, buffer, GST_MAP_READ)) return false;
    const int width = GST_VIDEO_FRAME_WIDTH(&frame);
    const int height = GST_VIDEO_FRAME_HEIGHT(&frame);
    if (GST_VIDEO_FRAME_FORMAT(&frame) == GST_VIDEO_FORMAT_YUY2) {
        mFrame.resize(static_cast<size_t>(width) * height * 2);
        CopyRows(mFrame.data(), static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0)),
                 GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0), height, width * 2);
    } else {
        const int cw = width / 2;
        const int ch = height / 2;
        // At 640 x 480 this is 307200 bytes of Y plus 2 x 76800 of chroma, 460800 in all.
        mFrame.resize(static_cast<size_t>(width) * height + 2 * static_cast<size_t>(cw) * ch);
        std::uint8_t* out = mFrame.data();
        out = CopyRows(out, static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_COMP_DATA(&frame, 0)),
                       GST_VIDEO_FRAME_COMP_STRIDE(&frame, 0), height, width);
        // Components are numbered Y, U, V whatever the plane order, so 2 is V for both I420 and
        // YV12 input.
        out = CopyRows(out, static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_COMP_DATA(&frame, 2)),
                       GST_VIDEO_FRAME_COMP_STRIDE(&frame, 2), ch, cw);
        CopyRows(out, static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_COMP_DATA(&frame, 1)),
                 GST_VIDEO_FRAME_COMP_STRIDE(&frame, 1), ch, cw);
    }
    gst_video_frame_unmap(&frame);
    return true;
}

}  // namespace korvo::playback
