// Building the chain of a channel graph for one file.
#include <gst/video/video.h>

#include <string>
#include <utility>

#include "platform/message_box.h"
#include "player/playback/graph/cdx_graph.h"
#include "player/playback/sources/container_header.h"
#include "player/playback/video/frame_slot.h"
#include "player/playback/graph/graph_helpers.h"
#include "player/playback/graph/graph_render.h"
#include "player/playback/graph/key_picture_gate.h"
#include "player/playback/sources/media_sources.h"
#include "player/playback/graph/pipeline_transport.h"
#include "player/playback/graph/playback_settings.h"
#include "player/playback/graph/rotation_filter.h"
#include "player/playback/graph/rotation_setting.h"
#include "player/playback/graph/url_opener.h"
#include "player/playback/video/pane_scaler.h"
#include "player/playback/video/video_sink.h"
#include "player/playback/sources/wav_source.h"
#include "turnfilter/rotate_frame.h"

using korvo::platform::MessageAnswer;
using korvo::platform::MessageButtons;
using korvo::platform::ShowMessage;
using namespace korvo::playback;

namespace {

constexpr char kWarningCaption[] = "Warning!!!";
constexpr char kDecoderName[] = "MPEG4 Video Decoder";
constexpr char kSourceName[] = "Source";
constexpr GstClockTime kPrerollTimeout = 5 * GST_SECOND;

void Warn(const char* text) {
    ShowMessage(text, kWarningCaption, MessageButtons::OkCancel);
}

bool IsContainerPath(const std::string& path) {
    return path.find(".kvx") != std::string::npos || path.find(".asf") != std::string::npos;
}

// Each channel decodes on its own streaming thread, so the channels already
// share the cores; threads inside each decoder only add hand-over work
// (measured: about a fifth less CPU for four VGA channels with one).
void DecodeOnOneThread(GstElement* decoder) {
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(decoder), "max-threads") != nullptr) {
        g_object_set(decoder, "max-threads", 1, nullptr);
    }
}

bool IsFullSize(int width, int height) {
    return (width == 640 && height == 480) || (width == 640 && height == 384) ||
           (width == 480 && height == 640);
}

// The automatic source shows its decoded streams one by one, as it finds
// them. Like a graph rendering a source's output, everything downstream is
// rendered: the first video stream into the video window, the first sound
// stream to the sound output; further streams of a kind find the renderer
// taken and stay unconnected.
void OnSourcePad(GstElement* source, GstPad* pad, gpointer frames) {
    GstObject* graph = gst_object_get_parent(GST_OBJECT(source));
    if (graph == nullptr) return;
    RenderPin(GST_BIN(graph), pad, static_cast<FrameSlot*>(frames));
    gst_object_unref(graph);
}

}  // namespace

bool CDXGraph::RenderChannelFile(const std::string& path) {
    if (mGraph == nullptr) return false;
    mFullSizeVideo = 0;
    mFilePath = path;
    mIsContainer = IsContainerPath(path);
    return mIsContainer ? RenderContainer() : RenderOther();
}

bool CDXGraph::RenderContainer() {
    std::int64_t units = 0;
    // A file that cannot be read as far as its duration cannot be played
    // either; it fails here rather than later in the pipeline.
    if (!ReadHeaderDuration(mFilePath, units)) return false;
    mDuration = static_cast<double>(units) / 10000000.0;

    if (!AddSource(MakeContainerSource(mFilePath, kSourceName))) return false;
    GstPad* out = nullptr;
    if (FAILED(GetUnconnectedPin(mSource, PINDIR_OUTPUT, &out))) return false;
    gst_object_unref(out);
    out = nullptr;

    GstElement* decoder = gst_element_factory_make(Mpeg4DecoderName().c_str(), kDecoderName);
    if (decoder == nullptr) {
        if (ShowMessage("It can't find any necessarity ffdshow codec, \nto connect ffdshow web and "
                        "download the codec to install. ",
                        kWarningCaption, MessageButtons::OkCancel) == MessageAnswer::Ok) {
            OpenUrl(DecoderDownloadUrl());
        }
        return false;
    }
    DecodeOnOneThread(decoder);
    if (!gst_bin_add(GST_BIN(mGraph), decoder)) {
        gst_object_unref(gst_object_ref_sink(decoder));
        decoder = nullptr;
        Warn("Failed to AddFilter(MPEG4 Video Decoder), please check it !");
    }
    if (FAILED(ConnectFilters(GST_BIN(mGraph), mSource, decoder))) {
        Warn("Failed to ConnectFilters(mGraph, mSource, mpMp4Filter), please check it !");
    }
    GuardDecoderInput(decoder);
    if (FAILED(GetUnconnectedPin(decoder, PINDIR_OUTPUT, &out))) {
        Warn("Failed to GetUnconnectedPin(mpMp4Filter, PINDIR_OUTPUT, &pOut), please check it !");
    } else {
        AttachFrameTap(out);
        gst_object_unref(out);
        out = nullptr;
    }

    if (FAILED(CreateRotationFilter(&mpTurnFilter, &mTurnElement))) {
        Warn("Failed to CoCreateInstance(Korvo Rotate Filter), please check it !");
    }
    if (mTurnElement == nullptr || !gst_bin_add(GST_BIN(mGraph), mTurnElement)) {
        Warn("Failed to AddFilter(Korvo Rotate Filter), please check it !");
    }
    if (FAILED(ConnectFilters(GST_BIN(mGraph), AddPaneScaler(decoder), mTurnElement))) {
        Warn("Failed to ConnectFilters(mGraph, mpMp4Filter, mpTurnFilter), please check it !");
    }
    mRotation = ReadRotationSetting(mChannel);
    if (!ApplyRotation(mpTurnFilter, mRotation)) mRotation = 0;
    if (FAILED(GetUnconnectedPin(mTurnElement, PINDIR_OUTPUT, &out))) {
        Warn("Failed to GetUnconnectedPin(mpTurnFilter, PINDIR_OUTPUT, &pOut), please check it !");
    }

    mpVideoRender =
        GST_ELEMENT(gst_object_ref_sink(MakeVideoRenderer(kVideoRenderName, mFrames.get())));
    if (!gst_bin_add(GST_BIN(mGraph), mpVideoRender)) {
        Warn("Failed to AddFilter(Video Render), please check it !");
    }
    if (FAILED(RenderPin(GST_BIN(mGraph), out, mFrames.get()))) {
        Warn("Failed to mGraph->Render, please check it !");
    }
    if (out != nullptr) gst_object_unref(out);

    Preroll();
    int width = 0;
    int height = 0;
    NativeVideoSize(width, height);
    mFullSizeVideo = IsFullSize(width, height) ? 1 : 0;
    return true;
}

bool CDXGraph::RenderOther() {
    // MS ADPCM WAV is read and timed here; everything else goes to the
    // framework's own decoding.
    GstElement* source = MakeAdpcmWavSource(mFilePath, kSourceName);
    if (source == nullptr) source = MakeAutoSource(mFilePath, kSourceName);
    return RenderSound(source);
}

bool CDXGraph::RenderSoundOf(const std::string& path) {
    if (mGraph == nullptr) return false;
    mFullSizeVideo = 0;
    mFilePath = path;
    mIsContainer = false;
    if (!RenderSound(MakeContainerSoundSource(path, kSourceName))) return false;
    // A file without sound never gets ready: nothing can be played.
    return gst_element_get_state(mGraph, nullptr, nullptr, 0) == GST_STATE_CHANGE_SUCCESS;
}

bool CDXGraph::RenderSound(GstElement* source) {
    if (!AddSource(source)) return false;
    if (mpAudioRender != nullptr) {
        gst_object_set_name(GST_OBJECT(mpAudioRender), kAudioRenderName);
        gst_bin_add(GST_BIN(mGraph), mpAudioRender);
    }
    GstPad* out = nullptr;
    if (SUCCEEDED(GetUnconnectedPin(mSource, PINDIR_OUTPUT, &out))) {
        RenderPin(GST_BIN(mGraph), out, mFrames.get());
        gst_object_unref(out);
    } else {
        g_signal_connect(mSource, "pad-added", G_CALLBACK(OnSourcePad), mFrames.get());
    }
    Preroll();
    // The output's clock runs from the moment it opens, playing or not.
    mTransport->ReopenOutputBeforeStart();
    ApplyVolume();
    return true;
}

bool CDXGraph::AddSource(GstElement* source) {
    if (source == nullptr) return false;
    gst_object_ref_sink(source);
    // A graph holds one source; a second one would find the name taken.
    if (mSource != nullptr || !gst_bin_add(GST_BIN(mGraph), source)) {
        gst_object_unref(source);
        return false;
    }
    mSource = source;
    return true;
}

// Between the decoder and the rotation filter: the picture's conversion to
// RGB, at the size it is shown at, so that a picture shown small is
// converted, turned and painted small. A decoder whose format the scaler
// does not take goes on without it (through a plain conversion).
GstElement* CDXGraph::AddPaneScaler(GstElement* decoder) {
    if (decoder == nullptr || FullSizePictures()) return decoder;
    GstElement* scaler = MakePaneScaler(kScalerName);
    if (!gst_bin_add(GST_BIN(mGraph), scaler)) {
        gst_object_unref(gst_object_ref_sink(scaler));
        return decoder;
    }
    if (!gst_element_link(decoder, scaler)) {
        gst_bin_remove(GST_BIN(mGraph), scaler);
        return decoder;
    }
    mScaler = scaler;
    return scaler;
}

void CDXGraph::GuardDecoderInput(GstElement* decoder) {
    GstPad* in = decoder != nullptr ? gst_element_get_static_pad(decoder, "sink") : nullptr;
    if (in == nullptr) return;
    mKeyGate = std::make_unique<KeyPictureGate>(mGraph);
    mKeyGate->Attach(in);
    gst_object_unref(in);
}

void CDXGraph::Preroll() {
    mHeldAtStop = mTransport->Hold();
    mTransport->AwaitPreroll(kPrerollTimeout);
}

bool CDXGraph::NativeVideoSize(int& width, int& height) const {
    // The renderer may get the picture brought down to its pane; the size
    // before that is the decoder's, turned as the renderer gets it.
    if (!NegotiatedSize(kVideoRenderName, width, height)) return false;
    if (mScaler == nullptr) return true;
    if (!NegotiatedSize(kScalerName, width, height)) return false;
    if (korvo::turnfilter::SwapsSides(mRotation)) std::swap(width, height);
    return true;
}

bool CDXGraph::NegotiatedSize(const char* element, int& width, int& height) const {
    width = 0;
    height = 0;
    if (mGraph == nullptr) return false;
    GstElement* renderer = gst_bin_get_by_name(GST_BIN(mGraph), element);
    if (renderer == nullptr) return false;
    GstPad* in = gst_element_get_static_pad(renderer, "sink");
    GstCaps* caps = in != nullptr ? gst_pad_get_current_caps(in) : nullptr;
    bool known = false;
    GstVideoInfo info;
    if (caps != nullptr && gst_video_info_from_caps(&info, caps)) {
        width = GST_VIDEO_INFO_WIDTH(&info);
        height = GST_VIDEO_INFO_HEIGHT(&info);
        known = width > 0 && height > 0;
    }
    if (caps != nullptr) gst_caps_unref(caps);
    if (in != nullptr) gst_object_unref(in);
    gst_object_unref(renderer);
    return known;
}
