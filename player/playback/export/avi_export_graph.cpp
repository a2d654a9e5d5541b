/*
 * Copies a video stream, and sound where it can, into an AVI file through a GStreamer pipeline.
 * StartChannelExport has Build join the sources to the muxer and file sink; pad probes then drop
 * buffers outside the span and note how far the video has come. The bus handler turns the end of
 * the stream or an error into an Event, which ProcessExportEvents takes to finish or fail the
 * export. A non-empty mTarget means the file is still to be removed if the export ends early, so
 * completion clears it.
 */
#include "player/playback/export/avi_export_graph.h"

#include <algorithm>
#include <cstdio>

#include "player/playback/export/video_frame_rate.h"
#include "player/playback/graph/graph_helpers.h"
#include "player/playback/sources/container_header.h"
#include "player/playback/sources/media_sources.h"
#include "player/playback/sources/wav_file.h"
#include "player/playback/sources/wav_source.h"

namespace korvo::playback {
namespace {

GstElement* Make(const char* factory) {
    return gst_element_factory_make(factory, nullptr);
}

// The demuxer's caps lack a frame rate, without which the muxer refuses the
// stream; the rest of the caps pass unchanged.
GstElement* MakeRateSetter(const FrameRate& rate) {
    GstElement* setter = Make("capssetter");
    if (setter == nullptr) return nullptr;
    GstCaps* caps = gst_caps_new_simple("video/mpeg", "framerate", GST_TYPE_FRACTION, rate.num,
                                        rate.den, nullptr);
    // With join on, only caps of the same media type are changed; with replace off, the frame rate
    // is added and the other fields stay.
    g_object_set(setter, "caps", caps, "join", TRUE, "replace", FALSE, nullptr);
    gst_caps_unref(caps);
    return setter;
}

// A sound file whose header says it holds no sound (the split kept none)
// adds nothing; any other that cannot be read is left out, and said so.
bool HoldsSound(const std::string& path) {
    WavLayout layout;
    // An unreadable header answers true on purpose: AddSound is then tried, fails, and Build marks
    // the sound as left out. A readable header with dataSize 0 answers false and leaves no mark.
    return !ReadWavLayout(path, layout) || layout.dataSize > 0;
}

// A source whose output pad exists from the start: the muxer must have all
// its inputs before it writes the header.
GstElement* MakeSoundSource(const std::string& path) {
    WavLayout layout;
    if (!ReadWavLayout(path, layout) || !IsPlayableAdpcm(layout)) return nullptr;
    if (AdpcmBlockCount(layout) == 0) return nullptr;
    return MakeAdpcmWavSource(path, "sound source");
}

bool LinkToMuxer(GstBin* graph, GstElement* from, GstElement* mux, const char* padTemplate) {
    GstPad* out = gst_element_get_static_pad(from, "src");
    GstPad* in = gst_element_request_pad_simple(mux, padTemplate);
    const bool linked = out != nullptr && in != nullptr && SUCCEEDED(ConnectPins(graph, out, in));
    // A requested pad left unlinked would stay an input of the muxer that never gets data, so it
    // is given back.
    if (!linked && in != nullptr) gst_element_release_request_pad(mux, in);
    if (out != nullptr) gst_object_unref(out);
    if (in != nullptr) gst_object_unref(in);
    return linked;
}

std::string Describe(GstMessage* message) {
    GError* error = nullptr;
    gst_message_parse_error(message, &error, nullptr);
    std::string text = error != nullptr ? error->message : "stream error";
    g_clear_error(&error);
    return text;
}

}  // namespace

AviExportGraph::AviExportGraph(Notify notify) : mNotify(std::move(notify)) {}

AviExportGraph::~AviExportGraph() {
    {
        // Once this lock has been held, Queue can no longer call the owner, even if the teardown
        // in Abort still brings messages.
        std::lock_guard<std::mutex> hold(mLock);
        mNotify = nullptr;
    }
    Abort();
}

bool AviExportGraph::StartChannelExport(const std::string& audio, const std::string& video,
                                        const std::string& target) {
    // Fail is not used here: it would remove the running export's file and forget its target. Only
    // the new target is removed.
    if (mGraph != nullptr) {
        std::remove(target.c_str());
        mFailure = "another export is running";
        return false;
    }
    mTarget = target;
    mFailure.clear();
    mSoundLeftOut = false;
    // Starting at the span's start makes Progress begin at 0.
    mVideoWritten = mRangeStart;
    mPassingVideo = true;
    if (!Build(audio, video, target)) {
        Release();
        return false;
    }
    // Only an immediate refusal shows here; later errors come as bus messages. Release goes before
    // Fail so that the sink has closed the file when it is removed.
    if (gst_element_set_state(mGraph, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        Release();
        Fail("the export graph could not be started");
        return false;
    }
    return true;
}

// On false the reason is already recorded and the target removed, but the half-built graph stays
// for the caller to release.
bool AviExportGraph::Build(const std::string& audio, const std::string& video,
                           const std::string& target) {
    mGraph = gst_pipeline_new("avi-export");
    GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(mGraph));
    gst_bus_set_sync_handler(bus, &AviExportGraph::OnBusMessage, this, nullptr);
    gst_object_unref(bus);

    GstElement* mux = Make("avimux");
    GstElement* sink = Make("filesink");
    if (mux == nullptr || sink == nullptr) {
        // A new element has only a floating reference; it is sunk and then dropped, since no bin
        // has taken it over.
        if (mux != nullptr) gst_object_unref(gst_object_ref_sink(mux));
        if (sink != nullptr) gst_object_unref(gst_object_ref_sink(sink));
        Fail("the AVI writer is not installed");
        return false;
    }
    g_object_set(sink, "location", target.c_str(), nullptr);
    gst_bin_add_many(GST_BIN(mGraph), mux, sink, nullptr);
    gst_element_link(mux, sink);
    if (!AddVideo(video, mux)) return false;
    // Missing sound does not fail the export, unlike missing video. The flag is set only when
    // there was sound to add and AddSound could not add it.
    if (!audio.empty() && HoldsSound(audio) && !AddSound(audio, mux)) mSoundLeftOut = true;
    return true;
}

bool AviExportGraph::AddVideo(const std::string& video, GstElement* mux) {
    FrameRate rate;
    if (!MeasureFrameRate(video, rate)) {
        Fail("no video frames could be read from " + video);
        return false;
    }
    std::int64_t units = 0;
    // Header units are 100 ns and clock times are 1 ns: 50,000,000 units become 5,000,000,000 ns,
    // or 5 seconds.
    if (ReadHeaderDuration(video, units) && units > 0)
        mVideoDuration = static_cast<GstClockTime>(units) * 100;
    GstElement* source = MakeContainerSource(video, "video source");
    GstElement* setter = MakeRateSetter(rate);
    if (source == nullptr || setter == nullptr) {
        if (source != nullptr) gst_object_unref(gst_object_ref_sink(source));
        if (setter != nullptr) gst_object_unref(gst_object_ref_sink(setter));
        Fail("the video of " + video + " cannot be read");
        return false;
    }
    gst_bin_add_many(GST_BIN(mGraph), source, setter, nullptr);
    if (!gst_element_link(source, setter) ||
        !LinkToMuxer(GST_BIN(mGraph), setter, mux, "video_%u")) {
        Fail("the video of " + video + " cannot go into an AVI file");
        return false;
    }
    // This probe also cuts the video to the span. It sits on the setter's output, so dropped
    // pictures never reach the muxer.
    WatchProgress(setter);
    return true;
}

bool AviExportGraph::AddSound(const std::string& audio, GstElement* mux) {
    GstElement* source = MakeSoundSource(audio);
    if (source == nullptr) return false;
    gst_bin_add(GST_BIN(mGraph), source);
    CutSound(source);
    if (LinkToMuxer(GST_BIN(mGraph), source, mux, "audio_%u")) return true;
    // LinkToMuxer has already given the muxer's pad back; removing the source as well leaves a
    // graph that runs with video alone.
    gst_bin_remove(GST_BIN(mGraph), source);
    return false;
}

void AviExportGraph::WatchProgress(GstElement* element) {
    GstPad* pad = gst_element_get_static_pad(element, "src");
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, &AviExportGraph::OnVideoBuffer, this,
                      nullptr);
    gst_object_unref(pad);
}

void AviExportGraph::SetRange(GstClockTime start, GstClockTime stop) {
    mRangeStart = start;
    mRangeStop = stop;
}

void AviExportGraph::CutSound(GstElement* element) {
    // With the whole file wanted there is nothing to cut, so the sound runs without a probe.
    if (mRangeStart == 0 && !GST_CLOCK_TIME_IS_VALID(mRangeStop)) return;
    GstPad* pad = gst_element_get_static_pad(element, "src");
    if (pad == nullptr) return;
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, &AviExportGraph::OnSoundBuffer, this,
                      nullptr);
    gst_object_unref(pad);
}

// Pictures are whole buffers from the demuxer: a picture before the span or
// at its end is dropped whole. One without a time stays with the one before.
GstPadProbeReturn AviExportGraph::OnVideoBuffer(GstPad*, GstPadProbeInfo* info, gpointer self) {
    auto* graph = static_cast<AviExportGraph*>(self);
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    if (buffer == nullptr) return GST_PAD_PROBE_OK;
    if (GST_BUFFER_PTS_IS_VALID(buffer)) {
        const GstClockTime pts = GST_BUFFER_PTS(buffer);
        // The start is included and the stop is not: for a span of 2 s to 5 s, a picture at 2 s is
        // kept and one at 5 s is dropped.
        graph->mPassingVideo = pts >= graph->mRangeStart &&
                               (!GST_CLOCK_TIME_IS_VALID(graph->mRangeStop) || pts < graph->mRangeStop);
        if (graph->mPassingVideo) graph->mVideoWritten = pts;
    }
    return graph->mPassingVideo ? GST_PAD_PROBE_OK : GST_PAD_PROBE_DROP;
}

// Sound blocks are short; one that overlaps the span is kept whole.
GstPadProbeReturn AviExportGraph::OnSoundBuffer(GstPad*, GstPadProbeInfo* info, gpointer self) {
    const auto* graph = static_cast<AviExportGraph*>(self);
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    if (buffer == nullptr || !GST_BUFFER_PTS_IS_VALID(buffer)) return GST_PAD_PROBE_OK;
    const GstClockTime pts = GST_BUFFER_PTS(buffer);
    // A block without a duration counts as 1 ns long, so one stamped exactly at the span's start
    // ends after it and is kept. For a span from 2 s, a block from 1.95 s to 2.05 s stays, while
    // one ending at 2 s goes.
    const GstClockTime end =
        GST_BUFFER_DURATION_IS_VALID(buffer) ? pts + GST_BUFFER_DURATION(buffer) : pts + 1;
    const bool before = end <= graph->mRangeStart;
    const bool after = GST_CLOCK_TIME_IS_VALID(graph->mRangeStop) && pts >= graph->mRangeStop;
    return before || after ? GST_PAD_PROBE_DROP : GST_PAD_PROBE_OK;
}

AviExportGraph::Step AviExportGraph::ProcessExportEvents() {
    for (;;) {
        Event event;
        {
            // The lock covers only the taking of the event. Release waits for streaming threads,
            // which may themselves be waiting for this lock in Queue.
            std::lock_guard<std::mutex> hold(mLock);
            if (mEvents.empty()) return Step::Running;
            event = std::move(mEvents.front());
            mEvents.pop_front();
        }
        if (mGraph == nullptr) continue;  // left over from an export already ended
        if (!event.error.empty()) {
            Release();
            Fail(event.error);
            return Step::Failed;
        }
        if (event.complete) {
            Release();  // the writer closes the file here
            // Forgetting the target keeps a later Abort, or the destructor, from removing the
            // finished file.
            mTarget.clear();
            return Step::Completed;
        }
    }
}

void AviExportGraph::Abort() {
    // The graph goes first: that closes the file before its removal and stops new events before
    // the queue is emptied.
    Release();
    if (!mTarget.empty()) std::remove(mTarget.c_str());
    mTarget.clear();
    std::lock_guard<std::mutex> hold(mLock);
    mEvents.clear();
}

double AviExportGraph::Progress() const {
    GstClockTime end = mVideoDuration;
    // The end is the earlier of the span's stop and the video's duration. With a 10 s video, a
    // span of 2 s to 6 s and the last picture at 4 s, the share is (4 - 2) / (6 - 2) = 0.5.
    if (GST_CLOCK_TIME_IS_VALID(mRangeStop) &&
        (!GST_CLOCK_TIME_IS_VALID(end) || mRangeStop < end))
        end = mRangeStop;
    // Without a known end, or with an empty span, no share can be worked out, and the division
    // below would have no positive divisor.
    if (!GST_CLOCK_TIME_IS_VALID(end) || end <= mRangeStart) return 0.0;
    const double share = static_cast<double>(mVideoWritten.load() - mRangeStart) /
                         static_cast<double>(end - mRangeStart);
    return std::clamp(share, 0.0, 1.0);
}

void AviExportGraph::Release() {
    if (mGraph == nullptr) return;
    // Going to NULL stops the streaming threads and closes the file, so no probe uses this object
    // afterwards.
    gst_element_set_state(mGraph, GST_STATE_NULL);
    GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(mGraph));
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    gst_object_unref(mGraph);
    mGraph = nullptr;
}

// Leaves the graph alone; callers release it themselves. Clearing the target keeps the file from
// being removed a second time.
void AviExportGraph::Fail(const std::string& why) {
    mFailure = why;
    if (!mTarget.empty()) std::remove(mTarget.c_str());
    mTarget.clear();
}

void AviExportGraph::Queue(Event event) {
    std::lock_guard<std::mutex> hold(mLock);
    mEvents.push_back(std::move(event));
    // Called with mLock held, so a callback that entered ProcessExportEvents or Abort directly
    // would block on the same mutex.
    if (mNotify) mNotify();
}

GstBusSyncReply AviExportGraph::OnBusMessage(GstBus*, GstMessage* message, gpointer self) {
    auto* graph = static_cast<AviExportGraph*>(self);
    // The pipeline posts this only after its sink has seen the end of the stream. Messages other
    // than these two kinds are dropped unread.
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) graph->Queue({true, {}});
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) graph->Queue({false, Describe(message)});
    gst_message_unref(message);
    return GST_BUS_DROP;
}

}  // namespace korvo::playback
