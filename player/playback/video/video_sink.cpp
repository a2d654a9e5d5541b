#include "player/playback/video/video_sink.h"

#include <gst/video/gstvideosink.h>
#include <gst/video/video.h>

#include "player/playback/video/frame_slot.h"

namespace {

struct KorvoVideoSink {
    GstVideoSink parent;
    korvo::playback::FrameSlot* slot;
    GstVideoInfo info;
};

struct KorvoVideoSinkClass {
    GstVideoSinkClass parent_class;
};

GType korvo_video_sink_get_type();
G_DEFINE_TYPE(KorvoVideoSink, korvo_video_sink, GST_TYPE_VIDEO_SINK)

#define KORVO_VIDEO_SINK(obj) (reinterpret_cast<KorvoVideoSink*>(obj))

constexpr gint64 kMaxLateness = 100 * GST_MSECOND;

constexpr char kCaps[] =
    "video/x-raw, format=(string){ BGRx, BGR, BGRA, RGBx, RGB }, "
    "width=(int)[1, 32767], height=(int)[1, 32767], "
    "framerate=(fraction)[0/1, 2147483647/1]";

gboolean SetInfo(GstVideoSink* sink, GstCaps*, const GstVideoInfo* info) {
    KORVO_VIDEO_SINK(sink)->info = *info;
    return TRUE;
}

GstFlowReturn ShowFrame(GstVideoSink* sink, GstBuffer* buffer) {
    KorvoVideoSink* self = KORVO_VIDEO_SINK(sink);
    if (self->slot != nullptr) self->slot->Store(buffer, self->info);
    return GST_FLOW_OK;
}

// The frame a pause or seek holds: shown like any other unless the slot
// waits for its first played frame (a camera that has not started yet).
GstFlowReturn ShowPrerollFrame(GstBaseSink* sink, GstBuffer* buffer) {
    KorvoVideoSink* self = KORVO_VIDEO_SINK(sink);
    gboolean show = TRUE;
    g_object_get(sink, "show-preroll-frame", &show, nullptr);
    if (show && self->slot != nullptr) self->slot->Store(buffer, self->info, false);
    return GST_FLOW_OK;
}

gboolean ProposeAllocation(GstBaseSink*, GstQuery* query) {
    // Frames with padded rows are painted through their strides.
    gst_query_add_allocation_meta(query, GST_VIDEO_META_API_TYPE, nullptr);
    return TRUE;
}

void korvo_video_sink_class_init(KorvoVideoSinkClass* klass) {
    GstElementClass* element = GST_ELEMENT_CLASS(klass);
    gst_element_class_set_static_metadata(element, "Korvo video renderer", "Sink/Video",
                                          "Hands RGB frames to the player's video window",
                                          "KorvoMediaPlayer");
    gst_element_class_add_pad_template(
        element,
        gst_pad_template_new("sink", GST_PAD_SINK, GST_PAD_ALWAYS, gst_caps_from_string(kCaps)));
    GST_BASE_SINK_CLASS(klass)->propose_allocation = ProposeAllocation;
    GST_VIDEO_SINK_CLASS(klass)->set_info = SetInfo;
    GST_VIDEO_SINK_CLASS(klass)->show_frame = ShowFrame;
    GST_BASE_SINK_CLASS(klass)->preroll = ShowPrerollFrame;
}

void korvo_video_sink_init(KorvoVideoSink* self) {
    self->slot = nullptr;
    gst_video_info_init(&self->info);
}

}  // namespace

namespace korvo::playback {

GstElement* MakeVideoRenderer(const char* name, FrameSlot* slot) {
    GstElement* element = GST_ELEMENT(g_object_new(korvo_video_sink_get_type(), nullptr));
    if (name != nullptr) gst_object_set_name(GST_OBJECT(element), name);
    KORVO_VIDEO_SINK(element)->slot = slot;
    // Decoding four channels takes a small part of one core, so a frame
    // comes late only when the machine stalls for a moment. Such a frame is
    // still shown rather than dropped, and the decoder is not told to skip
    // frames; only one later than a few frames is dropped.
    g_object_set(element, "qos", FALSE, "max-lateness", kMaxLateness, nullptr);
    return element;
}

}  // namespace korvo::playback
