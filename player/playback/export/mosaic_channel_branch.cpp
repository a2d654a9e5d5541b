// A channel's pictures into its quadrant of the mosaic.
#include <gst/video/video.h>

#include <algorithm>

#include "player/playback/export/mosaic_branches.h"
#include "player/playback/export/mosaic_layout.h"
#include "player/playback/export/video_frame_rate.h"
#include "player/playback/graph/playback_settings.h"
#include "player/playback/graph/rotation_filter.h"
#include "player/playback/sources/media_sources.h"

namespace korvo::playback {
namespace {

// Pictures are compressed in decoding order: the gate lets this much past
// the range's end through so that reordered pictures still reach it.
constexpr GstClockTime kReorderMargin = GST_SECOND / 2;

// Compressed pictures: none before the key picture decoding starts from,
// and the file ended once it is past the range.
struct Gate {
    // Counted on the file's own clock. Pictures between this one and the range's start still go to
    // the decoder, because later pictures are built from them; OnDecoded drops them afterwards.
    GstClockTime decodeFrom = 0;
    // Signed, so that a value below zero stays below zero: -1 s puts the limit in OnCompressed at
    // -0.5 s, which the first stamped picture already passes. Read as unsigned it would be a huge
    // time and the file would run on.
    GstClockTimeDiff fileEnd = 0;
    bool ended = false;
};

// Decoded pictures: stamped with the output's time.
struct Retime {
    OutputSpan span;
    // The length given to a picture that carries none; AddChannelBranch replaces this default with
    // the file's measured frame time.
    GstClockTime frame = GST_SECOND / kMosaicDefaultRate;
    bool ended = false;
};

// Sends the end of the stream from inside the probe, so that the compositor stops waiting for this
// branch and goes on with the others. The flag is set before the push and stays set, so further
// late pictures send no second event.
void EndStream(GstPad* pad, bool& ended) {
    if (ended) return;
    ended = true;
    gst_pad_push_event(pad, gst_event_new_eos());
}

GstPadProbeReturn OnCompressed(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
    auto* gate = static_cast<Gate*>(data);
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    if (gate->ended) return GST_PAD_PROBE_DROP;
    // A picture without a time cannot be judged here. It goes on to the decoder, since leaving it
    // out could spoil the pictures decoded from it.
    if (buffer == nullptr || !GST_BUFFER_PTS_IS_VALID(buffer)) return GST_PAD_PROBE_OK;
    const GstClockTime pts = GST_BUFFER_PTS(buffer);
    if (pts < gate->decodeFrom) return GST_PAD_PROBE_DROP;
    // With the range ending at 10 s of the file, a picture at 10.4 s still passes and one at 10.5
    // s ends the stream. Those that pass too late are cut by OnDecoded, where pictures come in
    // display order.
    if (static_cast<GstClockTimeDiff>(pts) >=
        gate->fileEnd + static_cast<GstClockTimeDiff>(kReorderMargin)) {
        EndStream(pad, gate->ended);
        return GST_PAD_PROBE_DROP;
    }
    return GST_PAD_PROBE_OK;
}

GstPadProbeReturn OnDecoded(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
    auto* retime = static_cast<Retime*>(data);
    // Events share this probe with the pictures. The segment is rewritten to match the new stamps;
    // other events, among them the end that EndStream pushes on this same pad, go through
    // unchanged.
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
        ReplaceSegment(info);
        return GST_PAD_PROBE_OK;
    }
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    // Unlike the gate, this drops a picture without a time: it has no place on the output's time
    // line.
    if (retime->ended || buffer == nullptr || !GST_BUFFER_PTS_IS_VALID(buffer))
        return GST_PAD_PROBE_DROP;
    const GstClockTime duration =
        GST_BUFFER_DURATION_IS_VALID(buffer) ? GST_BUFFER_DURATION(buffer) : retime->frame;
    GstClockTime pts = 0;
    GstClockTime length = 0;
    switch (Place(retime->span, GST_BUFFER_PTS(buffer), duration, pts, length)) {
        case Placement::Before:
            return GST_PAD_PROBE_DROP;
        case Placement::After:
            EndStream(pad, retime->ended);
            return GST_PAD_PROBE_DROP;
        case Placement::Inside:
            break;
    }
    // This gives up the old reference and may return a copy, so the result has to go back into the
    // probe info; otherwise the pad would go on with a buffer it no longer owns.
    buffer = gst_buffer_make_writable(buffer);
    GST_BUFFER_PTS(buffer) = pts;
    // The decoding time still counts on the file's clock and would contradict the new stamp.
    GST_BUFFER_DTS(buffer) = GST_CLOCK_TIME_NONE;
    GST_BUFFER_DURATION(buffer) = length;
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    return GST_PAD_PROBE_OK;
}

// Run by GStreamer when a probe goes away, at the latest with its pad. State has to be the type
// that was allocated, since the pointer arrives untyped.
template <typename State>
void Destroy(gpointer state) {
    delete static_cast<State*>(state);
}

// One picture's length in nanoseconds, rounded down: 25/1 gives 40000000 and 30000/1001 gives
// 33366666. The check on num also keeps zero out of the division.
GstClockTime FrameDuration(const std::string& path) {
    FrameRate rate;
    if (!MeasureFrameRate(path, rate) || rate.num <= 0) return GST_SECOND / kMosaicDefaultRate;
    return gst_util_uint64_scale(GST_SECOND, static_cast<guint64>(rate.den),
                                 static_cast<guint64>(rate.num));
}

// The rotation filter, turned to `mode`, between two colour conversions:
// it takes RGB only.
GstElement* AddTurn(GstBin* graph, GstElement* from, int mode, IUnknown** filter) {
    // Once the filter is made, `*filter` holds a reference even if a later step returns null, so
    // the caller has to release it either way. The conversion back from RGB is the videoconvert
    // that AddChannelBranch links after the filter.
    GstElement* element = nullptr;
    if (FAILED(CreateRotationFilter(filter, &element))) return nullptr;
    ApplyRotation(*filter, mode);
    // A null name makes GStreamer generate a unique one. A bin refuses two elements of the same
    // name, and several turned channels can share this graph.
    gst_object_set_name(GST_OBJECT(element), nullptr);
    GstElement* toRgb = AddElement(graph, "videoconvert");
    const bool added = gst_bin_add(graph, element);
    gst_object_unref(element);  // the bin holds it now
    if (toRgb == nullptr || !added || !gst_element_link_many(from, toRgb, element, nullptr))
        return nullptr;
    return element;
}

// The caller owns the returned caps. Square pixels are demanded so that the scaler, not the
// compositor, has to deal with a channel of other pixel proportions.
GstCaps* QuadrantCaps() {
    return gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "I420", "width", G_TYPE_INT,
                               kQuadrantWidth, "height", G_TYPE_INT, kQuadrantHeight,
                               "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, nullptr);
}

// A higher zorder is drawn on top: the background uses 0 and the channels 1. The compositor keeps
// the requested pad; the references taken here are given back whether or not the link succeeds.
bool LinkToCompositor(GstElement* from, GstElement* compositor, int slot, unsigned zorder) {
    GstPad* in = gst_element_request_pad_simple(compositor, "sink_%u");
    if (in == nullptr) return false;
    const QuadrantOrigin at = OriginOfSlot(slot);
    g_object_set(in, "xpos", at.x, "ypos", at.y, "zorder", zorder, nullptr);
    GstPad* out = gst_element_get_static_pad(from, "src");
    const bool linked = out != nullptr && gst_pad_link(out, in) == GST_PAD_LINK_OK;
    if (out != nullptr) gst_object_unref(out);
    gst_object_unref(in);
    return linked;
}

// The probe takes over `state` and frees it through `destroy`. The element must already have a
// static pad of the given name.
void WatchPad(GstElement* element, const char* pad, GstPadProbeType type, GstPadProbeCallback probe,
              gpointer state, GDestroyNotify destroy) {
    GstPad* at = gst_element_get_static_pad(element, pad);
    gst_pad_add_probe(at, type, probe, state, destroy);
    gst_object_unref(at);
}

}  // namespace

// The probe info owns its event, so the old one is released and the new one takes its place. A
// freshly initialised time segment starts at 0 with rate 1, so a stamp of 3 s also means a running
// time of 3 s.
bool ReplaceSegment(GstPadProbeInfo* info) {
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (event == nullptr || GST_EVENT_TYPE(event) != GST_EVENT_SEGMENT) return false;
    gst_event_unref(event);
    GstSegment segment;
    gst_segment_init(&segment, GST_FORMAT_TIME);
    GST_PAD_PROBE_INFO_DATA(info) = gst_event_new_segment(&segment);
    return true;
}

// The bin takes the element's floating reference; the returned pointer is borrowed and must not be
// unreferenced by the caller.
GstElement* AddElement(GstBin* graph, const char* factory) {
    GstElement* element = gst_element_factory_make(factory, nullptr);
    if (element != nullptr) gst_bin_add(graph, element);
    return element;
}

// On false, the elements added so far stay in `graph` and `*filter` may be set, so the caller has
// to drop the whole graph and release the filter.
bool AddChannelBranch(GstBin* graph, GstElement* compositor, const MosaicChannel& channel,
                      const OutputSpan& span, IUnknown** filter, std::string& error) {
    *filter = nullptr;
    GstElement* source = MakeContainerSource(channel.path, nullptr);
    if (source == nullptr) {
        error = "the channel file " + channel.path + " cannot be read";
        return false;
    }
    gst_bin_add(graph, source);
    GstElement* decoder = AddElement(graph, Mpeg4DecoderName().c_str());
    if (decoder == nullptr) {
        error = "the MPEG-4 video decoder is not installed";
        return false;
    }
    // Four decoders already share the cores with the encoder: threads
    // inside each only add hand-over work.
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(decoder), "max-threads") != nullptr)
        g_object_set(decoder, "max-threads", 1, nullptr);
    GstElement* last = decoder;
    // Without rotation `last` stays the decoder, and the conversion below is linked straight to
    // it.
    if (channel.rotation != 0 &&
        (last = AddTurn(graph, decoder, channel.rotation, filter)) == nullptr) {
        error = "the rotation filter cannot be made";
        return false;
    }
    GstElement* convert = AddElement(graph, "videoconvert");
    GstElement* scale = AddElement(graph, "videoscale");
    GstElement* fit = AddElement(graph, "capsfilter");
    if (convert == nullptr || scale == nullptr || fit == nullptr) {
        error = "the video conversion elements are not installed";
        return false;
    }
    // Black borders keep the picture's aspect inside the quadrant.
    g_object_set(scale, "add-borders", TRUE, nullptr);
    GstCaps* caps = QuadrantCaps();
    g_object_set(fit, "caps", caps, nullptr);
    gst_caps_unref(caps);
    if (!gst_element_link(source, decoder) ||
        !gst_element_link_many(last, convert, scale, fit, nullptr) ||
        !LinkToCompositor(fit, compositor, channel.slot, 1)) {
        error = "the pictures of " + channel.path + " cannot go into the mosaic";
        return false;
    }
    // The probes come after the last step that can fail, so no earlier return has state to free.
    // Negative seconds are raised to 0 before the cast to an unsigned time.
    auto* gate = new Gate;
    gate->decodeFrom =
        static_cast<GstClockTime>(std::max(0.0, channel.decodeFromSeconds) * GST_SECOND);
    gate->fileEnd = FileEnd(span);
    WatchPad(source, "src", GST_PAD_PROBE_TYPE_BUFFER, OnCompressed, gate, Destroy<Gate>);
    // Retiming sits directly behind the decoder, so pictures outside the range are dropped before
    // they cost any turning or scaling.
    auto* retime = new Retime;
    retime->span = span;
    retime->frame = FrameDuration(channel.path);
    WatchPad(decoder, "src",
             static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER |
                                          GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
             OnDecoded, retime, Destroy<Retime>);
    return true;
}

bool AddBackground(GstBin* graph, GstElement* compositor, long frames, const MosaicRate& rate,
                   std::string& error) {
    GstElement* black = AddElement(graph, "videotestsrc");
    GstElement* caps = AddElement(graph, "capsfilter");
    if (black == nullptr || caps == nullptr) {
        error = "the video test source is not installed";
        return false;
    }
    gst_util_set_object_arg(G_OBJECT(black), "pattern", "black");
    // The count sets the mosaic's length: 250 frames at 25/1 last 10 s, after which this source
    // ends by itself.
    g_object_set(black, "num-buffers", static_cast<gint>(frames), nullptr);
    // A tiny picture is enough, without scaling: AddOutput makes the compositor's own background
    // black, and this input supplies the timing.
    GstCaps* small = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "I420", "width",
                                         G_TYPE_INT, 16, "height", G_TYPE_INT, 16, "framerate",
                                         GST_TYPE_FRACTION, rate.num, rate.den, nullptr);
    g_object_set(caps, "caps", small, nullptr);
    gst_caps_unref(small);
    if (!gst_element_link(black, caps) || !LinkToCompositor(caps, compositor, 0, 0)) {
        error = "the mosaic's background cannot be made";
        return false;
    }
    return true;
}

}  // namespace korvo::playback
