#include "turnfilter/turn_element.h"

#include <cstring>

#include "turnfilter/irotation.h"
#include "turnfilter/media_type.h"
#include "turnfilter/rotate_frame.h"
#include "turnfilter/turn_transform.h"

GST_DEBUG_CATEGORY_STATIC(turn_debug);
#define GST_CAT_DEFAULT turn_debug

using korvo::turnfilter::ConstPlane;
using korvo::turnfilter::FrameSize;
using korvo::turnfilter::IsKnownMode;
using korvo::turnfilter::MediaType;
using korvo::turnfilter::OutputSize;
using korvo::turnfilter::PinDirection;
using korvo::turnfilter::Plane;
using korvo::turnfilter::SwapsSides;
using korvo::turnfilter::TurnTransform;

struct _KorvoTurnElement {
    GstVideoFilter parent;
    // Guarded by the object lock: set from any thread, read per frame.
    gint mode;
    // The filter's type logic: which types pass, the output size of each
    // mode, and the frames. Streaming thread only (caps and frames).
    TurnTransform* transform;
};

G_DEFINE_TYPE(KorvoTurnElement, korvo_turn_element, GST_TYPE_VIDEO_FILTER)

namespace {

enum { PROP_0, PROP_ROTATION };

#define TURN_CAPS \
    GST_VIDEO_CAPS_MAKE("{ RGB, BGR, RGBx, BGRx, xRGB, xBGR, RGBA, BGRA, ARGB, ABGR }")

GstStaticPadTemplate sink_template =
    GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS(TURN_CAPS));
GstStaticPadTemplate src_template =
    GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS(TURN_CAPS));

gint CurrentMode(KorvoTurnElement* self) {
    GST_OBJECT_LOCK(self);
    const gint mode = self->mode;
    GST_OBJECT_UNLOCK(self);
    return mode;
}

void SetProperty(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
    KorvoTurnElement* self = KORVO_TURN_ELEMENT(object);
    if (id != PROP_ROTATION) {
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
        return;
    }
    GST_OBJECT_LOCK(self);
    const gint old = self->mode;
    self->mode = g_value_get_int(value);
    const gint mode = self->mode;
    GST_OBJECT_UNLOCK(self);
    if (old == mode) return;
    // Frames stop passing through untouched at once. They pass through again
    // at once when the sizes stay as they are; after a quarter turn the new
    // sizes are agreed first (SetInfo).
    if (mode != 0 || !SwapsSides(old)) {
        gst_base_transform_set_passthrough(GST_BASE_TRANSFORM(self), mode == 0);
    }
    // A linked element renegotiates so the picture size follows the mode.
    gst_base_transform_reconfigure_src(GST_BASE_TRANSFORM(self));
}

void GetProperty(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
    if (id != PROP_ROTATION) {
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
        return;
    }
    g_value_set_int(value, CurrentMode(KORVO_TURN_ELEMENT(object)));
}

// Quarter turns and the transpose offer the other side's height as width
// and the inverse pixel aspect ratio.
GstCaps* TransformCaps(GstBaseTransform* trans, GstPadDirection, GstCaps* caps, GstCaps* filter) {
    const bool swap = SwapsSides(CurrentMode(KORVO_TURN_ELEMENT(trans)));
    GstCaps* out = gst_caps_copy(caps);
    // The sides trade places as OutputSize has it; caps may hold ranges
    // here, so the values are exchanged whole.
    for (guint i = 0; swap && i < gst_caps_get_size(out); ++i) {
        GstStructure* s = gst_caps_get_structure(out, i);
        const GValue* w = gst_structure_get_value(s, "width");
        const GValue* h = gst_structure_get_value(s, "height");
        if (w != nullptr && h != nullptr) {
            GValue width = G_VALUE_INIT;
            GValue height = G_VALUE_INIT;
            g_value_init(&width, G_VALUE_TYPE(h));
            g_value_copy(h, &width);
            g_value_init(&height, G_VALUE_TYPE(w));
            g_value_copy(w, &height);
            gst_structure_take_value(s, "width", &width);
            gst_structure_take_value(s, "height", &height);
        }
        gint num = 0;
        gint den = 0;
        if (gst_structure_get_fraction(s, "pixel-aspect-ratio", &num, &den) && num != 0) {
            gst_structure_set(s, "pixel-aspect-ratio", GST_TYPE_FRACTION, den, num, nullptr);
        }
    }
    if (filter != nullptr) {
        GstCaps* both = gst_caps_intersect_full(filter, out, GST_CAPS_INTERSECT_FIRST);
        gst_caps_unref(out);
        out = both;
    }
    GST_DEBUG_OBJECT(trans, "transformed %" GST_PTR_FORMAT " into %" GST_PTR_FORMAT, caps, out);
    return out;
}

// GStreamer's frames are handed to the type logic as bottom-up views (see
// BottomUp), so they are described with a positive height; channel order
// does not matter to a routine that moves whole pixels.
MediaType TypeOf(const GstVideoInfo* info) {
    MediaType type;
    type.majortype = MEDIATYPE_Video;
    const guint pixel = GST_VIDEO_INFO_COMP_PSTRIDE(info, 0);
    if (pixel == 3) type.subtype = MEDIASUBTYPE_RGB24;
    if (pixel == 4) type.subtype = MEDIASUBTYPE_RGB32;
    type.formattype = FORMAT_VideoInfo;
    auto& bmi = type.videoInfo.bmiHeader;
    bmi.biSize = sizeof bmi;
    bmi.biWidth = GST_VIDEO_INFO_WIDTH(info);
    bmi.biHeight = GST_VIDEO_INFO_HEIGHT(info);
    bmi.biPlanes = 1;
    bmi.biBitCount = static_cast<std::uint16_t>(pixel * 8);
    return type;
}

// The connection in the order the type logic expects it: input type test,
// input set, output proposal, output test, output set; the sizes must then
// be the ones the mode gives.
gboolean SetInfo(GstVideoFilter* filter, GstCaps*, GstVideoInfo* in, GstCaps*, GstVideoInfo* out) {
    KorvoTurnElement* self = KORVO_TURN_ELEMENT(filter);
    const gint mode = CurrentMode(self);
    TurnTransform& logic = *self->transform;
    logic.SetMode(mode);
    const MediaType inType = TypeOf(in);
    const MediaType outType = TypeOf(out);
    MediaType proposal;
    bool agreed = GST_VIDEO_INFO_FORMAT(in) == GST_VIDEO_INFO_FORMAT(out) &&
                  logic.CheckInputType(inType) == S_OK &&
                  logic.SetMediaType(PinDirection::Input, inType) == S_OK;
    if (IsKnownMode(mode)) {
        agreed = agreed && logic.GetMediaType(0, &proposal) == S_OK &&
                 logic.CheckTransform(inType, outType) == S_OK &&
                 logic.SetMediaType(PinDirection::Output, outType) == S_OK && logic.FitsMode();
    } else {
        // No picture can be made: black frames of the size the sides give.
        const FrameSize size = OutputSize(mode, {GST_VIDEO_INFO_WIDTH(in), GST_VIDEO_INFO_HEIGHT(in)});
        agreed = agreed && GST_VIDEO_INFO_WIDTH(out) == size.width &&
                 GST_VIDEO_INFO_HEIGHT(out) == size.height;
    }
    if (!agreed) {
        GST_ERROR_OBJECT(filter, "output %dx%d does not fit mode %d of input %dx%d",
                         GST_VIDEO_INFO_WIDTH(out), GST_VIDEO_INFO_HEIGHT(out), mode,
                         GST_VIDEO_INFO_WIDTH(in), GST_VIDEO_INFO_HEIGHT(in));
        return FALSE;
    }
    // Mode 0 hands frames on as they came, the way GStreamer's identity
    // transforms do, instead of copying them.
    gst_base_transform_set_passthrough(GST_BASE_TRANSFORM(filter), mode == 0);
    return TRUE;
}

void FillBlack(GstVideoFrame* frame) {
    const gint rows = GST_VIDEO_FRAME_HEIGHT(frame);
    const gint stride = GST_VIDEO_FRAME_PLANE_STRIDE(frame, 0);
    const gsize rowBytes =
        static_cast<gsize>(GST_VIDEO_FRAME_WIDTH(frame)) * GST_VIDEO_FRAME_COMP_PSTRIDE(frame, 0);
    auto* data = static_cast<guint8*>(GST_VIDEO_FRAME_PLANE_DATA(frame, 0));
    for (gint r = 0; r < rows; ++r)
        std::memset(data + static_cast<gssize>(r) * stride, 0, rowBytes);
}

// The routine's modes are defined on bottom-up rows; GStreamer's rows run
// top-down, so both frames are handed over as views that start at their
// last row and step backwards.
Plane BottomUp(GstVideoFrame* frame) {
    const gssize stride = GST_VIDEO_FRAME_PLANE_STRIDE(frame, 0);
    auto* data = static_cast<guint8*>(GST_VIDEO_FRAME_PLANE_DATA(frame, 0));
    return Plane{data + (GST_VIDEO_FRAME_HEIGHT(frame) - 1) * stride, -stride};
}

GstFlowReturn TransformFrame(GstVideoFilter* filter, GstVideoFrame* in, GstVideoFrame* out) {
    KorvoTurnElement* self = KORVO_TURN_ELEMENT(filter);
    TurnTransform& logic = *self->transform;
    // The mode may have changed since the sizes were agreed; until the
    // renegotiation it asked for, frames it cannot produce go out black.
    logic.SetMode(CurrentMode(self));
    const Plane src = BottomUp(in);
    if (!logic.TransformPlanes(ConstPlane{src.row0, src.stride}, BottomUp(out))) FillBlack(out);
    return GST_FLOW_OK;
}

}  // namespace

static void korvo_turn_element_finalize(GObject* object) {
    delete KORVO_TURN_ELEMENT(object)->transform;
    G_OBJECT_CLASS(korvo_turn_element_parent_class)->finalize(object);
}

static void korvo_turn_element_class_init(KorvoTurnElementClass* klass) {
    GObjectClass* gobject = G_OBJECT_CLASS(klass);
    GstElementClass* element = GST_ELEMENT_CLASS(klass);
    GstBaseTransformClass* trans = GST_BASE_TRANSFORM_CLASS(klass);
    GstVideoFilterClass* video = GST_VIDEO_FILTER_CLASS(klass);

    GST_DEBUG_CATEGORY_INIT(turn_debug, KORVO_TURN_ELEMENT_FACTORY, 0, kTurnFilterName);

    gobject->finalize = korvo_turn_element_finalize;
    gobject->set_property = SetProperty;
    gobject->get_property = GetProperty;
    g_object_class_install_property(
        gobject, PROP_ROTATION,
        g_param_spec_int("rotation", "Rotation",
                         "0 none, 1 quarter turn clockwise, 2 half turn, 3 quarter turn "
                         "anticlockwise, 4 upside down, 5 mirror, 6 transpose; other values "
                         "give black frames",
                         G_MININT, G_MAXINT, 0,
                         static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS |
                                                  GST_PARAM_MUTABLE_PLAYING)));

    gst_element_class_set_static_metadata(element, kTurnFilterName, "Filter/Effect/Video",
                                          "Turns or mirrors packed RGB frames", "Korvo");
    gst_element_class_add_static_pad_template(element, &sink_template);
    gst_element_class_add_static_pad_template(element, &src_template);

    trans->transform_caps = TransformCaps;
    video->set_info = SetInfo;
    video->transform_frame = TransformFrame;
}

static void korvo_turn_element_init(KorvoTurnElement* self) {
    self->mode = 0;
    self->transform = new TurnTransform();
}

gboolean korvo_turn_element_register(GstPlugin* plugin) {
    return gst_element_register(plugin, KORVO_TURN_ELEMENT_FACTORY, GST_RANK_NONE,
                                KORVO_TYPE_TURN_ELEMENT);
}
