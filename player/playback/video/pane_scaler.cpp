#include "player/playback/video/pane_scaler.h"

#include "player/playback/video/pane_pixels.h"

#include <gst/video/gstvideofilter.h>
#include <gst/video/video.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

namespace {

using korvo::playback::NearestPick;

// One step of the reduction into `info`: a converter, a pick of the
// nearest pixels, or a 4:2:0 picture halved into BGRx (with a pick against
// the halved size); for every step but the last, the frame it writes to.
struct Step {
    enum class Kind { Convert, Pick, Halve, Full };
    Kind kind;
    GstVideoConverter* converter;
    GstVideoInfo info;
    GstBuffer* scratch;
    NearestPick pick;
};

struct KorvoPaneScaler {
    GstVideoFilter parent;
    // The shown size, width in the high half: set from the UI thread, read
    // in caps negotiation.
    std::atomic<std::uint64_t>* shown;
    // Streaming thread only (caps and frames).
    std::vector<Step>* steps;
};

struct KorvoPaneScalerClass {
    GstVideoFilterClass parent_class;
};

GType korvo_pane_scaler_get_type();
G_DEFINE_TYPE(KorvoPaneScaler, korvo_pane_scaler, GST_TYPE_VIDEO_FILTER)

#define KORVO_PANE_SCALER(obj) (reinterpret_cast<KorvoPaneScaler*>(obj))

// What decoders hand out; MPEG-4 pictures are I420.
#define DECODED_CAPS                                                                       \
    GST_VIDEO_CAPS_MAKE("{ I420, YV12, Y42B, Y444, NV12, NV21, YUY2, UYVY, GRAY8, BGRx, " \
                        "RGBx, xRGB, xBGR, RGB, BGR }")
#define SHOWN_CAPS GST_VIDEO_CAPS_MAKE("BGRx")

GstStaticPadTemplate sink_template =
    GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS(DECODED_CAPS));
GstStaticPadTemplate src_template =
    GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS(SHOWN_CAPS));

void FreeSteps(KorvoPaneScaler* self) {
    for (Step& step : *self->steps) {
        if (step.converter != nullptr) gst_video_converter_free(step.converter);
        if (step.scratch != nullptr) gst_buffer_unref(step.scratch);
    }
    self->steps->clear();
}

// Decoded pictures in, RGB out, each at any size.
GstCaps* TransformCaps(GstBaseTransform* trans, GstPadDirection direction, GstCaps* caps,
                       GstCaps* filter) {
    GstPad* other = direction == GST_PAD_SINK ? trans->srcpad : trans->sinkpad;
    GstCaps* result = gst_pad_get_pad_template_caps(other);
    result = gst_caps_make_writable(result);
    // The frame rate carries over; sizes are free on both sides.
    for (guint i = 0; i < gst_caps_get_size(caps); ++i) {
        const GValue* rate = gst_structure_get_value(gst_caps_get_structure(caps, i), "framerate");
        if (rate == nullptr || !G_VALUE_HOLDS(rate, GST_TYPE_FRACTION)) continue;
        for (guint k = 0; k < gst_caps_get_size(result); ++k)
            gst_structure_set_value(gst_caps_get_structure(result, k), "framerate", rate);
        break;
    }
    if (filter != nullptr) {
        GstCaps* both = gst_caps_intersect_full(filter, result, GST_CAPS_INTERSECT_FIRST);
        gst_caps_unref(result);
        result = both;
    }
    return result;
}

GstCaps* FixateCaps(GstBaseTransform* trans, GstPadDirection direction, GstCaps* caps,
                    GstCaps* othercaps) {
    othercaps = gst_caps_truncate(othercaps);
    GstVideoInfo in;
    if (direction != GST_PAD_SINK || !gst_video_info_from_caps(&in, caps)) {
        return gst_caps_fixate(othercaps);
    }
    const std::uint64_t shown = KORVO_PANE_SCALER(trans)->shown->load();
    const int shownWidth = static_cast<int>(shown >> 32);
    const int shownHeight = static_cast<int>(shown & 0xffffffffu);
    int width = 0;
    int height = 0;
    korvo::playback::ScaledSize(in.width, in.height, shownWidth, shownHeight, width, height);
    othercaps = gst_caps_make_writable(othercaps);
    GstStructure* out = gst_caps_get_structure(othercaps, 0);
    gst_structure_fixate_field_nearest_int(out, "width", width);
    gst_structure_fixate_field_nearest_int(out, "height", height);
    // The shown shape is the pane's; the pixels are taken as square.
    if (width == in.width && height == in.height && in.par_n > 0 && in.par_d > 0) {
        gst_structure_set(out, "pixel-aspect-ratio", GST_TYPE_FRACTION, in.par_n, in.par_d,
                          nullptr);
    } else {
        gst_structure_set(out, "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, nullptr);
    }
    return gst_caps_fixate(othercaps);
}

// A 4:4:4 picture at another size in the colours of `like`: the halved
// picture keeps all of a 4:2:0 picture's colour samples.
GstVideoInfo Halved(const GstVideoInfo& like) {
    GstVideoInfo info;
    gst_video_info_set_format(&info, GST_VIDEO_FORMAT_Y444, like.width / 2, like.height / 2);
    if (GST_VIDEO_INFO_IS_YUV(&like)) info.colorimetry = like.colorimetry;
    info.fps_n = like.fps_n;
    info.fps_d = like.fps_d;
    return info;
}

// Halving takes the mean of each 2x2 block. The rest of the way is linear,
// but a step that drops at most one row or column in ten picks the nearest
// pixel: it looks the same and costs a third.
bool Slight(const GstVideoInfo& from, const GstVideoInfo& to) {
    return from.width * 10 <= to.width * 11 && from.height * 10 <= to.height * 11;
}

bool AddStep(KorvoPaneScaler* self, const GstVideoInfo& from, const GstVideoInfo& to,
             bool last) {
    const GstVideoResamplerMethod method =
        Slight(from, to) ? GST_VIDEO_RESAMPLER_METHOD_NEAREST : GST_VIDEO_RESAMPLER_METHOD_LINEAR;
    GstStructure* config = gst_structure_new(
        "config", GST_VIDEO_CONVERTER_OPT_RESAMPLER_METHOD, GST_TYPE_VIDEO_RESAMPLER_METHOD,
        method, GST_VIDEO_CONVERTER_OPT_DITHER_METHOD, GST_TYPE_VIDEO_DITHER_METHOD,
        GST_VIDEO_DITHER_NONE, nullptr);
    GstVideoConverter* converter = gst_video_converter_new(
        const_cast<GstVideoInfo*>(&from), const_cast<GstVideoInfo*>(&to), config);
    if (converter == nullptr) return false;
    GstBuffer* scratch = last ? nullptr : gst_buffer_new_allocate(nullptr, to.size, nullptr);
    self->steps->push_back(Step{Step::Kind::Convert, converter, to, scratch, {}});
    return last || scratch != nullptr;
}

void AddPick(KorvoPaneScaler* self, const GstVideoInfo& from, const GstVideoInfo& to) {
    self->steps->push_back(
        Step{Step::Kind::Pick, nullptr, to, nullptr,
             korvo::playback::PickNearest(from.width, from.height, to.width, to.height)});
}

// The last step. Dropping a few rows and columns while converting costs
// more than converting at the size the picture has and copying the kept
// pixels (320x240 into 319x239: 0.09 ms against 0.065 and 0.008 ms on the
// build machine), so a slight reduction converts first and picks after.
bool AddLastSteps(KorvoPaneScaler* self, const GstVideoInfo& from, const GstVideoInfo& to) {
    const bool drop = (from.width != to.width || from.height != to.height) &&
                      from.width >= to.width && from.height >= to.height && Slight(from, to) &&
                      GST_VIDEO_INFO_N_PLANES(&to) == 1;
    if (!drop) return AddStep(self, from, to, true);
    GstVideoInfo converted = to;
    gst_video_info_set_format(&converted, GST_VIDEO_INFO_FORMAT(&to), from.width, from.height);
    converted.colorimetry = to.colorimetry;
    converted.fps_n = to.fps_n;
    converted.fps_d = to.fps_d;
    if (!AddStep(self, from, converted, false)) return false;
    AddPick(self, converted, to);
    return true;
}

// A quad pane's usual case, a 4:2:0 camera picture halved once and a row
// or a column dropped, in one pass of our own: GStreamer's converter
// steps took 0.08 ms a 640x480 picture alone and a fifth of the player's
// CPU while four channels played. A picture kept at its size is converted
// with the same arithmetic, so that panes and the enlarged picture agree.
bool AddOwnConversion(KorvoPaneScaler* self, const GstVideoInfo& in, const GstVideoInfo& out) {
    if (korvo::playback::CanConvertIntoBgrx(in, out)) {
        self->steps->push_back(Step{Step::Kind::Full, nullptr, out, nullptr, {}});
        return true;
    }
    const GstVideoInfo half = Halved(in);
    const bool once = half.width >= out.width && half.height >= out.height &&
                      !(half.width / 2 >= out.width && half.height / 2 >= out.height);
    if (!once || !Slight(half, out) || !korvo::playback::CanHalveIntoBgrx(in, out)) return false;
    self->steps->push_back(
        Step{Step::Kind::Halve, nullptr, out, nullptr,
             korvo::playback::PickNearest(half.width, half.height, out.width, out.height)});
    return true;
}

gboolean SetInfo(GstVideoFilter* filter, GstCaps*, GstVideoInfo* in, GstCaps*,
                 GstVideoInfo* out) {
    KorvoPaneScaler* self = KORVO_PANE_SCALER(filter);
    FreeSteps(self);
    if (AddOwnConversion(self, *in, *out)) return TRUE;
    // Halving while the half still covers the shown size, then the rest of
    // the way and into RGB.
    GstVideoInfo from = *in;
    while (from.width / 2 >= out->width && from.height / 2 >= out->height) {
        const GstVideoInfo half = Halved(from);
        if (!AddStep(self, from, half, false)) return FALSE;
        from = half;
    }
    return AddLastSteps(self, from, *out) ? TRUE : FALSE;
}

GstFlowReturn TransformFrame(GstVideoFilter* filter, GstVideoFrame* in, GstVideoFrame* out) {
    KorvoPaneScaler* self = KORVO_PANE_SCALER(filter);
    if (self->steps->empty()) return GST_FLOW_NOT_NEGOTIATED;
    const GstVideoFrame* from = in;
    GstVideoFrame scratch[2];
    int mapped = -1;
    for (Step& step : *self->steps) {
        GstVideoFrame* to = out;
        const int next = mapped + 1;
        if (step.scratch != nullptr) {
            to = &scratch[next % 2];
            if (!gst_video_frame_map(to, &step.info, step.scratch, GST_MAP_WRITE)) {
                if (mapped >= 0) gst_video_frame_unmap(&scratch[mapped % 2]);
                return GST_FLOW_ERROR;
            }
        }
        switch (step.kind) {
            case Step::Kind::Convert:
                gst_video_converter_frame(step.converter, from, to);
                break;
            case Step::Kind::Pick:
                korvo::playback::CopyPicked(step.pick, from, to);
                break;
            case Step::Kind::Halve:
                korvo::playback::HalveIntoBgrx(step.pick, from, to);
                break;
            case Step::Kind::Full:
                korvo::playback::ConvertIntoBgrx(from, to);
                break;
        }
        if (mapped >= 0) gst_video_frame_unmap(&scratch[mapped % 2]);
        mapped = step.scratch != nullptr ? next : -1;
        from = to;
    }
    return GST_FLOW_OK;
}

gboolean Stop(GstBaseTransform* trans) {
    FreeSteps(KORVO_PANE_SCALER(trans));
    return TRUE;
}

void Finalize(GObject* object) {
    KorvoPaneScaler* self = KORVO_PANE_SCALER(object);
    FreeSteps(self);
    delete self->steps;
    delete self->shown;
    G_OBJECT_CLASS(korvo_pane_scaler_parent_class)->finalize(object);
}

void korvo_pane_scaler_class_init(KorvoPaneScalerClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = Finalize;
    GstElementClass* element = GST_ELEMENT_CLASS(klass);
    gst_element_class_set_static_metadata(element, "Korvo pane scaler", "Filter/Video",
                                          "Converts a picture to RGB at the size it is shown at",
                                          "KorvoMediaPlayer");
    gst_element_class_add_static_pad_template(element, &sink_template);
    gst_element_class_add_static_pad_template(element, &src_template);
    GstBaseTransformClass* base = GST_BASE_TRANSFORM_CLASS(klass);
    base->transform_caps = TransformCaps;
    base->fixate_caps = FixateCaps;
    base->stop = Stop;
    GstVideoFilterClass* video = GST_VIDEO_FILTER_CLASS(klass);
    video->set_info = SetInfo;
    video->transform_frame = TransformFrame;
}

void korvo_pane_scaler_init(KorvoPaneScaler* self) {
    self->shown = new std::atomic<std::uint64_t>(0);
    self->steps = new std::vector<Step>();
}

}  // namespace

namespace korvo::playback {

GstElement* MakePaneScaler(const char* name) {
    GstElement* element = GST_ELEMENT(g_object_new(korvo_pane_scaler_get_type(), nullptr));
    if (name != nullptr) gst_object_set_name(GST_OBJECT(element), name);
    return element;
}

void SetShownSize(GstElement* scaler, int width, int height) {
    if (scaler == nullptr) return;
    const std::uint64_t shown = static_cast<std::uint64_t>(std::max(width, 0)) << 32 |
                                static_cast<std::uint32_t>(std::max(height, 0));
    if (KORVO_PANE_SCALER(scaler)->shown->exchange(shown) != shown) {
        gst_base_transform_reconfigure_src(GST_BASE_TRANSFORM(scaler));
    }
}

void ScaledSize(int width, int height, int shownWidth, int shownHeight, int& outWidth,
                int& outHeight) {
    outWidth = width;
    outHeight = height;
    // Three quarters or less both ways; nothing is ever made larger.
    const bool reduced = shownWidth > 0 && shownHeight > 0 && shownWidth * 4 <= width * 3 &&
                         shownHeight * 4 <= height * 3;
    if (!reduced) return;
    outWidth = shownWidth;
    outHeight = shownHeight;
}

}  // namespace korvo::playback
