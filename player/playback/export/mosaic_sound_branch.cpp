// The recording's sound into the mosaic's file as AAC, in step with the
// pictures: silence before the sound begins, cut at the range's edges.
#include <gst/audio/audio.h>

#include <algorithm>

#include "player/playback/export/mosaic_branches.h"
#include "player/playback/sources/container_header.h"
#include "player/playback/sources/media_sources.h"
#include "player/playback/sources/wav_source.h"

namespace korvo::playback {
namespace {

// The rate the sound is written at: every player takes it.
constexpr int kSoundRate = 48000;
constexpr int kSoundBitrate = 96000;
// An AAC decoder gives this many samples of the encoder's start-up before
// the first one it was given, and the MP4 writer here marks none of them
// to be skipped: the sound goes in that much early to be heard in step.
constexpr GstClockTimeDiff kAacPriming = 1024 * GST_SECOND / kSoundRate;

struct SoundRetime {
    OutputSpan span;
    bool ended = false;
};

// Cuts `buffer` (file time) to the part inside the output; null when
// nothing is left.
GstBuffer* ClipToOutput(GstPad* pad, GstBuffer* buffer, const OutputSpan& span) {
    GstCaps* caps = gst_pad_get_current_caps(pad);
    GstAudioInfo info;
    const bool known = caps != nullptr && gst_audio_info_from_caps(&info, caps);
    if (caps != nullptr) gst_caps_unref(caps);
    if (!known) return buffer;
    GstSegment inside;
    gst_segment_init(&inside, GST_FORMAT_TIME);
    inside.start = static_cast<guint64>(std::max<GstClockTimeDiff>(0, -span.offset));
    inside.stop = static_cast<guint64>(std::max<GstClockTimeDiff>(0, FileEnd(span)));
    return gst_audio_buffer_clip(buffer, &inside, GST_AUDIO_INFO_RATE(&info),
                                 GST_AUDIO_INFO_BPF(&info));
}

GstPadProbeReturn OnSound(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
    auto* retime = static_cast<SoundRetime*>(data);
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
        ReplaceSegment(info);
        return GST_PAD_PROBE_OK;
    }
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    if (retime->ended || buffer == nullptr || !GST_BUFFER_PTS_IS_VALID(buffer))
        return GST_PAD_PROBE_DROP;
    const GstClockTime duration =
        GST_BUFFER_DURATION_IS_VALID(buffer) ? GST_BUFFER_DURATION(buffer) : 1;
    GstClockTime pts = 0;
    GstClockTime length = 0;
    switch (Place(retime->span, GST_BUFFER_PTS(buffer), duration, pts, length)) {
        case Placement::Before:
            return GST_PAD_PROBE_DROP;
        case Placement::After:
            // The probe sits on the converter's input: the end goes in there.
            retime->ended = true;
            gst_pad_send_event(pad, gst_event_new_eos());
            return GST_PAD_PROBE_DROP;
        case Placement::Inside:
            break;
    }
    // The probe owns the buffer it was given; clipping takes it over.
    buffer = ClipToOutput(pad, buffer, retime->span);
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    if (buffer == nullptr) return GST_PAD_PROBE_DROP;
    buffer = gst_buffer_make_writable(buffer);
    GST_BUFFER_PTS(buffer) = static_cast<GstClockTime>(
        static_cast<GstClockTimeDiff>(GST_BUFFER_PTS(buffer)) + retime->span.offset);
    GST_BUFFER_DTS(buffer) = GST_CLOCK_TIME_NONE;
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    return GST_PAD_PROBE_OK;
}

void DestroyRetime(gpointer state) {
    delete static_cast<SoundRetime*>(state);
}

GstElement* AddAacEncoder(GstBin* graph) {
    if (GstElement* encoder = AddElement(graph, "avenc_aac")) {
        g_object_set(encoder, "bitrate", kSoundBitrate, nullptr);
        return encoder;
    }
    GstElement* encoder = AddElement(graph, "voaacenc");
    if (encoder != nullptr) g_object_set(encoder, "bitrate", kSoundBitrate, nullptr);
    return encoder;
}

// A WAV file is read and timed by our own source; a channel file that
// carries the sound (an AV-sync split) through the framework's decoding,
// whose pad appears once the stream is found.
GstElement* MakeSource(const std::string& path) {
    if (IsAsfFile(path)) return MakeContainerSoundSource(path, nullptr);
    return MakeAdpcmWavSource(path, nullptr);
}

void OnSourcePad(GstElement*, GstPad* pad, gpointer convert) {
    GstPad* in = gst_element_get_static_pad(GST_ELEMENT(convert), "sink");
    if (!gst_pad_is_linked(in)) gst_pad_link(pad, in);
    gst_object_unref(in);
}

void RetimeSource(GstElement* convert, const OutputSpan& span) {
    auto* retime = new SoundRetime;
    retime->span = span;
    retime->span.offset -= kAacPriming;
    GstPad* in = gst_element_get_static_pad(convert, "sink");
    gst_pad_add_probe(in,
                      static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER |
                                                   GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                      OnSound, retime, DestroyRetime);
    gst_object_unref(in);
}

bool Installed(const char* factory) {
    GstElementFactory* found = gst_element_factory_find(factory);
    if (found != nullptr) gst_object_unref(found);
    return found != nullptr;
}

// Checked before anything is added, so that a sound that cannot be
// written leaves the graph as it was.
bool SoundElementsInstalled() {
    for (const char* factory : {"audioconvert", "audiorate", "audioresample", "aacparse"})
        if (!Installed(factory)) return false;
    return Installed("avenc_aac") || Installed("voaacenc");
}

bool LinkToMuxer(GstElement* from, GstElement* mux) {
    GstPad* in = gst_element_request_pad_simple(mux, "audio_%u");
    GstPad* out = gst_element_get_static_pad(from, "src");
    const bool linked = in != nullptr && out != nullptr && gst_pad_link(out, in) == GST_PAD_LINK_OK;
    if (out != nullptr) gst_object_unref(out);
    if (in != nullptr) gst_object_unref(in);
    return linked;
}

}  // namespace

bool AddSoundBranch(GstBin* graph, GstElement* mux, const std::string& path, const OutputSpan& span,
                    std::string& error) {
    if (!SoundElementsInstalled()) {
        error = "no AAC sound encoder is installed";
        return false;
    }
    GstElement* source = MakeSource(path);
    if (source == nullptr) {
        error = "the sound file " + path + " cannot be read";
        return false;
    }
    gst_bin_add(graph, source);
    GstElement* convert = AddElement(graph, "audioconvert");
    GstElement* rate = AddElement(graph, "audiorate");
    GstElement* resample = AddElement(graph, "audioresample");
    GstElement* caps = AddElement(graph, "capsfilter");
    GstElement* encoder = AddAacEncoder(graph);
    GstElement* parse = AddElement(graph, "aacparse");
    if (convert == nullptr || rate == nullptr || resample == nullptr || caps == nullptr ||
        encoder == nullptr || parse == nullptr) {
        error = "no AAC sound encoder is installed";
        return false;
    }
    GstCaps* wanted = gst_caps_new_simple("audio/x-raw", "rate", G_TYPE_INT, kSoundRate, nullptr);
    g_object_set(caps, "caps", wanted, nullptr);
    gst_caps_unref(wanted);
    RetimeSource(convert, span);
    if (!gst_element_link_many(convert, rate, resample, caps, encoder, parse, nullptr) ||
        !LinkToMuxer(parse, mux)) {
        error = "the sound cannot go into the MP4 file";
        return false;
    }
    GstPad* out = gst_element_get_static_pad(source, "src");
    if (out != nullptr) {
        OnSourcePad(source, out, convert);
        gst_object_unref(out);
    } else {
        g_signal_connect(source, "pad-added", G_CALLBACK(OnSourcePad), convert);
    }
    return true;
}

}  // namespace korvo::playback
