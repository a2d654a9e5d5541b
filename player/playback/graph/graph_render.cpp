#include "player/playback/graph/graph_render.h"

#include <gst/audio/gstaudiobasesink.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "player/playback/graph/graph_helpers.h"
#include "player/playback/graph/playback_settings.h"
#include "player/playback/video/video_sink.h"

namespace korvo::playback {
namespace {

enum class Media { Video, Audio, Other };

Media MediaOf(GstPad* pad) {
    GstCaps* caps = gst_pad_get_current_caps(pad);
    if (caps == nullptr) caps = gst_pad_query_caps(pad, nullptr);
    Media media = Media::Other;
    if (caps != nullptr && !gst_caps_is_any(caps) && !gst_caps_is_empty(caps)) {
        const char* name = gst_structure_get_name(gst_caps_get_structure(caps, 0));
        if (std::strncmp(name, "video/", 6) == 0) media = Media::Video;
        if (std::strncmp(name, "audio/", 6) == 0) media = Media::Audio;
    }
    if (caps != nullptr) gst_caps_unref(caps);
    return media;
}

// The graph's element called `name` when its input is still free (a new
// reference), else null.
GstElement* FreeRenderer(GstBin* graph, const char* name) {
    GstElement* element = gst_bin_get_by_name(graph, name);
    if (element == nullptr) return nullptr;
    GstPad* in = nullptr;
    if (SUCCEEDED(GetUnconnectedPin(element, PINDIR_INPUT, &in))) {
        gst_object_unref(in);
        return element;
    }
    gst_object_unref(element);
    return nullptr;
}

// Adds `element` (floating) to the graph, keeping a reference for the caller.
GstElement* AddNew(GstBin* graph, GstElement* element) {
    if (element == nullptr) return nullptr;
    gst_object_ref_sink(element);
    if (!gst_bin_add(graph, element)) {
        gst_object_unref(element);
        return nullptr;
    }
    return element;
}

// Links `pad` into the first element of `chain` and each element into the
// next; the last one is the renderer.
HRESULT LinkChain(GstBin* graph, GstPad* pad, std::initializer_list<GstElement*> chain) {
    GstPad* out = GST_PAD(gst_object_ref(pad));
    HRESULT hr = S_OK;
    for (auto it = chain.begin(); it != chain.end() && SUCCEEDED(hr); ++it) {
        GstPad* in = nullptr;
        hr = GetUnconnectedPin(*it, PINDIR_INPUT, &in);
        if (SUCCEEDED(hr)) {
            hr = ConnectPins(graph, out, in);
            gst_object_unref(in);
        }
        gst_object_unref(out);
        out = nullptr;
        if (SUCCEEDED(hr) && it + 1 != chain.end())
            hr = GetUnconnectedPin(*it, PINDIR_OUTPUT, &out);
    }
    if (out != nullptr) gst_object_unref(out);
    // Elements joining a graph that is already prerolling take its state.
    for (GstElement* element : chain) gst_element_sync_state_with_parent(element);
    return hr;
}

HRESULT RenderVideo(GstBin* graph, GstPad* pad, FrameSlot* frames) {
    GstElement* renderer = FreeRenderer(graph, kVideoRenderName);
    if (renderer == nullptr) renderer = AddNew(graph, MakeVideoRenderer(kVideoRenderName, frames));
    if (renderer == nullptr) return E_FAIL;
    const HRESULT hr = LinkChain(graph, pad, {renderer});
    gst_object_unref(renderer);
    return hr;
}

void FollowTheClockAsSet(GstBin*, GstBin*, GstElement* element, gpointer) {
    if (GST_IS_AUDIO_BASE_SINK(element))
        g_object_set(element, "slave-method", GST_AUDIO_BASE_SINK_SLAVE_NONE, nullptr);
}

HRESULT RenderAudio(GstBin* graph, GstPad* pad) {
    g_signal_connect(graph, "deep-element-added", G_CALLBACK(FollowTheClockAsSet), nullptr);
    GstElement* sink = FreeRenderer(graph, kAudioRenderName);
    if (sink == nullptr) {
        sink = AddNew(graph, gst_element_factory_make(DefaultAudioSinkName().c_str(), nullptr));
    }
    GstElement* convert = AddNew(graph, gst_element_factory_make("audioconvert", nullptr));
    // Played faster or slower, the sound keeps its pitch; at the normal
    // speed the element passes the sound through untouched.
    GstElement* tempo = AddNew(graph, gst_element_factory_make("scaletempo", nullptr));
    GstElement* toSink = AddNew(graph, gst_element_factory_make("audioconvert", nullptr));
    GstElement* resample = AddNew(graph, gst_element_factory_make("audioresample", nullptr));
    GstElement* volume = AddNew(graph, gst_element_factory_make("volume", kVolumeName));
    const std::initializer_list<GstElement*> chain = {convert, tempo, toSink, resample, volume};
    const bool made = std::all_of(chain.begin(), chain.end(), [](GstElement* e) { return e; });
    HRESULT hr = E_FAIL;
    // The converters take any raw audio, so the pad links straight in; the
    // sink then gets whatever format and rate it asks for.
    if (sink != nullptr && made &&
        gst_element_link_many(convert, tempo, toSink, resample, volume, nullptr)) {
        GstPad* in = gst_element_get_static_pad(convert, "sink");
        hr = gst_pad_link(pad, in) == GST_PAD_LINK_OK ? S_OK : E_FAIL;
        gst_object_unref(in);
        if (SUCCEEDED(hr)) hr = ConnectFilters(graph, volume, sink);
        // Elements joining a graph that is already prerolling take its state.
        for (GstElement* element : chain) gst_element_sync_state_with_parent(element);
        gst_element_sync_state_with_parent(sink);
    }
    for (GstElement* element : chain) {
        if (element != nullptr) gst_object_unref(element);
    }
    if (sink != nullptr) gst_object_unref(sink);
    return hr;
}

}  // namespace

HRESULT RenderPin(GstBin* graph, GstPad* pad, FrameSlot* frames) {
    if (graph == nullptr || pad == nullptr) return E_POINTER;
    switch (MediaOf(pad)) {
        case Media::Video:
            return RenderVideo(graph, pad, frames);
        case Media::Audio:
            return RenderAudio(graph, pad);
        default:
            return E_FAIL;
    }
}

}  // namespace korvo::playback
