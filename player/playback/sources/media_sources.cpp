#include "player/playback/sources/media_sources.h"

#include <cstdio>
#include <cstring>

#include "player/playback/sources/container_header.h"

namespace korvo::playback {
namespace {

void OnDemuxPad(GstElement*, GstPad* pad, gpointer ghost) {
    GstGhostPad* out = GST_GHOST_PAD(ghost);
    if (std::strncmp(GST_PAD_NAME(pad), "video", 5) != 0) return;
    GstPad* target = gst_ghost_pad_get_target(out);
    if (target != nullptr) {
        gst_object_unref(target);
        return;
    }
    gst_ghost_pad_set_target(out, pad);
}

void OnDecodedPad(GstElement* decoder, GstPad* pad, gpointer) {
    GstElement* bin = GST_ELEMENT(gst_object_get_parent(GST_OBJECT(decoder)));
    if (bin == nullptr) return;
    GstPad* out = gst_ghost_pad_new(nullptr, pad);
    gst_pad_set_active(out, TRUE);
    gst_element_add_pad(bin, out);
    gst_object_unref(bin);
}

// Only sound is worth decoding for a sound graph; a video stream stays
// compressed and unconnected.
gboolean ContinueUnlessVideo(GstElement*, GstPad*, GstCaps* caps, gpointer) {
    const GstStructure* kind = gst_caps_get_structure(caps, 0);
    return kind == nullptr || !g_str_has_prefix(gst_structure_get_name(kind), "video/");
}

void OnDecodedSoundPad(GstElement* decoder, GstPad* pad, gpointer) {
    GstCaps* caps = gst_pad_get_current_caps(pad);
    if (caps == nullptr) caps = gst_pad_query_caps(pad, nullptr);
    const GstStructure* kind = caps != nullptr ? gst_caps_get_structure(caps, 0) : nullptr;
    const bool sound = kind != nullptr && g_str_has_prefix(gst_structure_get_name(kind), "audio/x-raw");
    if (caps != nullptr) gst_caps_unref(caps);
    if (sound) OnDecodedPad(decoder, pad, nullptr);
}

GstElement* MakeFileSource(const std::string& path) {
    GstElement* file = gst_element_factory_make("filesrc", nullptr);
    if (file != nullptr) g_object_set(file, "location", path.c_str(), nullptr);
    return file;
}

// An empty file has no stream to find; like a missing one it gives no
// source at all.
bool ReadableAndNotEmpty(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    const bool hasData = std::fgetc(file) != EOF;
    std::fclose(file);
    return hasData;
}

}  // namespace

GstElement* MakeContainerSource(const std::string& path, const char* name) {
    if (!IsAsfFile(path)) return nullptr;
    GstElement* file = MakeFileSource(path);
    GstElement* demux = gst_element_factory_make("asfdemux", nullptr);
    if (file == nullptr || demux == nullptr) {
        if (file != nullptr) gst_object_unref(gst_object_ref_sink(file));
        if (demux != nullptr) gst_object_unref(gst_object_ref_sink(demux));
        return nullptr;
    }
    GstElement* bin = gst_bin_new(name);
    gst_bin_add_many(GST_BIN(bin), file, demux, nullptr);
    gst_element_link(file, demux);
    // The demuxer's pads appear only once it has read the header; the
    // source's pad stands in for the video pad from the start, so the graph
    // can be built before any data has been read.
    GstPad* out = gst_ghost_pad_new_no_target("src", GST_PAD_SRC);
    gst_element_add_pad(bin, out);
    g_signal_connect(demux, "pad-added", G_CALLBACK(OnDemuxPad), out);
    return bin;
}

namespace {

// filesrc ! decodebin in a bin of its own; `soundOnly` leaves video
// undecoded and unexposed.
GstElement* MakeDecodingSource(const std::string& path, const char* name, bool soundOnly) {
    GstElement* file = MakeFileSource(path);
    GstElement* decode = gst_element_factory_make("decodebin", nullptr);
    if (file == nullptr || decode == nullptr) {
        if (file != nullptr) gst_object_unref(gst_object_ref_sink(file));
        if (decode != nullptr) gst_object_unref(gst_object_ref_sink(decode));
        return nullptr;
    }
    GstElement* bin = gst_bin_new(name);
    gst_bin_add_many(GST_BIN(bin), file, decode, nullptr);
    gst_element_link(file, decode);
    if (soundOnly) {
        g_signal_connect(decode, "autoplug-continue", G_CALLBACK(ContinueUnlessVideo), nullptr);
        g_signal_connect(decode, "pad-added", G_CALLBACK(OnDecodedSoundPad), nullptr);
    } else {
        g_signal_connect(decode, "pad-added", G_CALLBACK(OnDecodedPad), nullptr);
    }
    return bin;
}

}  // namespace

GstElement* MakeContainerSoundSource(const std::string& path, const char* name) {
    return IsAsfFile(path) ? MakeDecodingSource(path, name, true) : nullptr;
}

GstElement* MakeAutoSource(const std::string& path, const char* name) {
    return ReadableAndNotEmpty(path) ? MakeDecodingSource(path, name, false) : nullptr;
}

}  // namespace korvo::playback
