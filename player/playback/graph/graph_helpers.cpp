/*
 * Finds free pads on elements, links them and takes linked chains apart again. ConnectFilters
 * picks one pad on each side and hands them to ConnectPins, which compares their caps and links
 * directly or through a converter placed in the graph. RemoveDownstream undoes such chains,
 * converters included. Pads are passed around with counted references, which each function
 * releases unless it returns the pad.
 */
#include "player/playback/graph/graph_helpers.h"

#include <vector>

namespace {

// GStreamer names pads from the element's side: a sink pad takes data in, a source pad gives it
// out.
GstPadDirection ToGst(PIN_DIRECTION dir) {
    return dir == PINDIR_INPUT ? GST_PAD_SINK : GST_PAD_SRC;
}

// The element's pads in its own order, each with a reference held.
std::vector<GstPad*> PadsOf(GstElement* element) {
    std::vector<GstPad*> pads;
    GstIterator* it = gst_element_iterate_pads(element);
    GValue item = G_VALUE_INIT;
    bool done = false;
    while (!done) {
        switch (gst_iterator_next(it, &item)) {
            case GST_ITERATOR_OK:
                pads.push_back(GST_PAD(g_value_dup_object(&item)));
                g_value_reset(&item);
                break;
            // The pads changed during the walk. It starts over from an empty list, since keeping
            // the earlier pads would list them twice.
            case GST_ITERATOR_RESYNC:
                for (GstPad* pad : pads) gst_object_unref(pad);
                pads.clear();
                gst_iterator_resync(it);
                break;
            // An iterator error ends the walk like its normal end, with the pads gathered so far.
            default:
                done = true;
                break;
        }
    }
    g_value_unset(&item);
    gst_iterator_free(it);
    return pads;
}

bool IsRaw(const GstCaps* caps, const char* media) {
    // ANY and empty caps hold no structure, so there would be nothing to read at index 0. For
    // other caps the first structure alone decides.
    if (caps == nullptr || gst_caps_is_any(caps) || gst_caps_is_empty(caps)) return false;
    return gst_structure_has_name(gst_caps_get_structure(caps, 0), media);
}

// The converter chain that lets raw media of one kind meet another format;
// null when the caps are not raw media.
GstElement* MakeConverter(const GstCaps* caps) {
    if (IsRaw(caps, "video/x-raw")) return gst_element_factory_make("videoconvert", nullptr);
    if (!IsRaw(caps, "audio/x-raw")) return nullptr;
    GstElement* bin = gst_bin_new(nullptr);
    GstElement* convert = gst_element_factory_make("audioconvert", nullptr);
    GstElement* resample = gst_element_factory_make("audioresample", nullptr);
    gst_bin_add_many(GST_BIN(bin), convert, resample, nullptr);
    gst_element_link(convert, resample);
    GstPad* in = gst_element_get_static_pad(convert, "sink");
    GstPad* out = gst_element_get_static_pad(resample, "src");
    // The ghost pads carry the same names as the pads of videoconvert, so LinkThrough can treat
    // the bin and the single element alike.
    gst_element_add_pad(bin, gst_ghost_pad_new("sink", in));
    gst_element_add_pad(bin, gst_ghost_pad_new("src", out));
    gst_object_unref(in);
    gst_object_unref(out);
    return bin;
}

HRESULT LinkThrough(GstBin* graph, GstElement* converter, GstPad* out, GstPad* in) {
    // Adding comes before linking because gst_pad_link refuses pads whose elements do not share a
    // parent. The graph now owns the converter.
    gst_bin_add(graph, converter);
    GstPad* convIn = gst_element_get_static_pad(converter, "sink");
    GstPad* convOut = gst_element_get_static_pad(converter, "src");
    const bool linked = gst_pad_link(out, convIn) == GST_PAD_LINK_OK &&
                        gst_pad_link(convOut, in) == GST_PAD_LINK_OK;
    gst_object_unref(convIn);
    gst_object_unref(convOut);
    if (!linked) {
        // Removal may drop the last reference, and an element must be in the NULL state before it
        // is freed. gst_bin_remove also undoes a first link that succeeded, leaving `out` free
        // again.
        gst_element_set_state(converter, GST_STATE_NULL);
        gst_bin_remove(graph, converter);
        return E_FAIL;
    }
    // Adding to a bin does not change an element's state; without this the converter would stay in
    // NULL inside a running graph and refuse data.
    gst_element_sync_state_with_parent(converter);
    return S_OK;
}

}  // namespace

HRESULT GetUnconnectedPin(GstElement* filter, PIN_DIRECTION dir, GstPad** pin) {
    if (pin == nullptr) return E_POINTER;
    *pin = nullptr;
    if (filter == nullptr) return E_FAIL;
    // The loop runs on after a match, because every other pad still holds a reference to release.
    // With a linked, a free and another free output pad, the second is returned and the first and
    // third are released.
    for (GstPad* pad : PadsOf(filter)) {
        if (*pin == nullptr && gst_pad_get_direction(pad) == ToGst(dir) &&
            !gst_pad_is_linked(pad)) {
            *pin = pad;
        } else {
            gst_object_unref(pad);
        }
    }
    return *pin != nullptr ? S_OK : E_FAIL;
}

HRESULT ConnectPins(GstBin* graph, GstPad* out, GstPad* in) {
    if (graph == nullptr || out == nullptr || in == nullptr) return E_POINTER;
    GstCaps* offered = gst_pad_query_caps(out, nullptr);
    GstCaps* accepted = gst_pad_query_caps(in, nullptr);
    // Raw media that the downstream side cannot take as it comes goes
    // through a converter, which passes through untouched once the formats
    // agree; anything else is linked as it stands.
    GstElement* converter = nullptr;
    // Overlapping caps are not enough: if raw video is offered as I420 or NV12 and just I420 is
    // accepted, a converter goes in. Other media gives null here and falls through to the plain
    // link.
    if (!gst_caps_is_subset(offered, accepted)) converter = MakeConverter(offered);
    gst_caps_unref(offered);
    gst_caps_unref(accepted);
    if (converter != nullptr) return LinkThrough(graph, converter, out, in);
    return gst_pad_link(out, in) == GST_PAD_LINK_OK ? S_OK : E_FAIL;
}

HRESULT ConnectFilters(GstBin* graph, GstElement* upstream, GstElement* downstream) {
    GstPad* out = nullptr;
    HRESULT hr = GetUnconnectedPin(upstream, PINDIR_OUTPUT, &out);
    // Nothing to release here: a failed lookup leaves `out` null.
    if (FAILED(hr)) return hr;
    GstPad* in = nullptr;
    hr = GetUnconnectedPin(downstream, PINDIR_INPUT, &in);
    if (SUCCEEDED(hr)) {
        hr = ConnectPins(graph, out, in);
        gst_object_unref(in);
    }
    gst_object_unref(out);
    return hr;
}

void RemoveDownstream(GstBin* graph, GstElement* filter) {
    if (graph == nullptr || filter == nullptr) return;
    for (GstPad* pad : PadsOf(filter)) {
        GstPad* peer = gst_pad_get_peer(pad);
        // A peer that is a sink pad means `pad` is an output, so the walk never turns back
        // upstream.
        if (peer != nullptr && gst_pad_get_direction(peer) == GST_PAD_SINK) {
            GstElement* next = gst_pad_get_parent_element(peer);
            if (next != nullptr) {
                // Recursion comes first, while the links that lead further down still exist. For A
                // to B to C, a call on A removes C, then B, and leaves A in the graph.
                RemoveDownstream(graph, next);
                gst_pad_unlink(pad, peer);
                gst_element_set_state(next, GST_STATE_NULL);
                gst_bin_remove(graph, next);
                // This reference kept `next` alive through its removal from the graph.
                gst_object_unref(next);
            }
        }
        if (peer != nullptr) gst_object_unref(peer);
        gst_object_unref(pad);
    }
}
