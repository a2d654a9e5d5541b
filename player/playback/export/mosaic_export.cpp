/*
 * Runs a GStreamer pipeline that composes the requested channels into one picture, burns the
 * recording time into it and writes it as H.264, with AAC sound where possible, into an MP4 file.
 * Start claims the target, builds the graph from its output end and sets it playing. Streaming
 * threads then stamp frames and queue bus events under mLock, and ProcessEvents, called by the
 * owner, turns a queued event into completion or failure. Stopping the graph closes the file, so
 * the release comes before the target is kept or discarded. The release must run without mLock,
 * because it waits for threads that may want that lock.
 */
#include "player/playback/export/mosaic_export.h"

#include <gst/video/video.h>

#include <algorithm>

#include "player/playback/export/mosaic_layout.h"
#include "player/playback/export/time_burn.h"
#include "player/playback/export/video_frame_rate.h"

namespace korvo::playback {
namespace {

constexpr int kKeySeconds = 2;  // a key picture at least this often: seeking in a browser

// Takes over the caller's reference to `caps`; the filter holds its own.
void SetCaps(GstElement* filter, GstCaps* caps) {
    g_object_set(filter, "caps", caps, nullptr);
    gst_caps_unref(caps);
}

// The channels' own rate, from the first channel that tells it.
MosaicRate RateOf(const MosaicRequest& request) {
    // A channel whose rate cannot be measured is passed over, so one unreadable file does not
    // decide the rate of the whole mosaic.
    for (const MosaicChannel& channel : request.channels) {
        FrameRate rate;
        if (MeasureFrameRate(channel.path, rate) && rate.num > 0) return {rate.num, rate.den};
    }
    return {kMosaicDefaultRate, 1};
}

// Constant quality: `quality` is the encoder's quantizer, where a lower number means a better
// picture and a larger file. Values outside 0 to 51 are clamped.
void ConfigureEncoder(GstElement* encoder, int quality, const MosaicRate& rate) {
    gst_util_set_object_arg(G_OBJECT(encoder), "speed-preset", kMosaicSpeedPreset);
    gst_util_set_object_arg(G_OBJECT(encoder), "pass", "qual");
    // Whole frames per second, rounded down: 30000/1001 gives 29 and so a key picture at least
    // every 58 frames, 25/1 gives 50. The outer maximum keeps rates below one frame per second
    // from giving 0, which the encoder would read as automatic.
    const int perSecond = std::max(1, rate.num / std::max(1, rate.den));
    g_object_set(encoder, "quantizer", static_cast<guint>(std::clamp(quality, 0, 51)),
                 "key-int-max", static_cast<guint>(perSecond * kKeySeconds), nullptr);
}

std::string Describe(GstMessage* message) {
    GError* error = nullptr;
    gchar* debug = nullptr;
    gst_message_parse_error(message, &error, &debug);
    // The fallback text matters: ProcessEvents recognises a failure by an error that is not empty.
    // Parsing hands over both the error and the debug string, so both are freed here.
    std::string text = error != nullptr ? error->message : "stream error";
    g_clear_error(&error);
    g_free(debug);
    return text;
}

}  // namespace

MosaicExport::MosaicExport(Notify notify) : mNotify(std::move(notify)) {}

MosaicExport::~MosaicExport() {
    {
        // Once the lock is had, no notify call is under way and later events find no callback, so
        // stopping the graph in Abort cannot call into an owner that is going away.
        std::lock_guard<std::mutex> hold(mLock);
        mNotify = nullptr;
    }
    Abort();
}

bool MosaicExport::Start(const MosaicRequest& request) {
    if (mGraph != nullptr) {
        // The running export keeps its file.
        mFailure = "another export is running";
        return false;
    }
    mFailure.clear();
    mSoundLeftOut = false;
    {
        // The frame probe reads these on a streaming thread, which may be
        // one of GStreamer's pooled threads, handed its task through locks
        // a thread checker cannot see: they are published under mLock,
        // which the probe takes too.
        std::lock_guard<std::mutex> hold(mLock);
        mInSeconds = request.inSeconds;
        mWritten = 0;
    }
    // Equal ends count as empty too. The test comes before the claim, so such a request never
    // claims its target.
    if (request.outSeconds <= request.inSeconds) return Fail("the range is empty");
    std::string error;
    if (!mFile.Claim(request.target, error)) return Fail(error);
    // Build has already recorded the reason and discarded the target through Fail; what is left is
    // the half-built graph and its filters.
    if (!Build(request)) {
        Release();
        return false;
    }
    // Catches an immediate refusal only. The change usually finishes on other threads, and errors
    // from there arrive through the bus and ProcessEvents.
    if (gst_element_set_state(mGraph, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        Release();
        return Fail("the export graph could not be started");
    }
    return true;
}

bool MosaicExport::Build(const MosaicRequest& request) {
    // The rate has to be known first: the output caps, the encoder, the channel spans and the
    // background all read mRate.
    mRate = RateOf(request);
    mLength = SpanOfFile(0.0, request.inSeconds, request.outSeconds).length;
    mGraph = gst_pipeline_new("view-export");
    GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(mGraph));
    // Set before any element exists, so no message goes by unseen. The handler holds a plain
    // pointer to this object, which is why Release unsets it.
    gst_bus_set_sync_handler(bus, &MosaicExport::OnBusMessage, this, nullptr);
    gst_object_unref(bus);

    GstElement* compositor = nullptr;
    GstElement* mux = nullptr;
    // The output comes first because it creates the compositor and the muxer that the other
    // branches link to.
    if (!AddOutput(request, compositor, mux) || !AddChannels(request, compositor)) return false;
    std::string error;
    // A range shorter than one frame still gets one, since a background of 0 frames would end at
    // once.
    const long frames =
        std::max(1L, FramesIn(static_cast<double>(mLength) / GST_SECOND, mRate.num, mRate.den));
    if (!AddBackground(GST_BIN(mGraph), compositor, frames, mRate, error)) return Fail(error);
    if (request.soundPath.empty()) return true;
    const OutputSpan sound =
        SpanOfFile(request.soundStartSeconds, request.inSeconds, request.outSeconds);
    // Sound is optional: a failure here is noted in mSoundLeftOut, its text is dropped, and the
    // export goes on with pictures alone.
    if (!AddSoundBranch(GST_BIN(mGraph), mux, request.soundPath, sound, error))
        mSoundLeftOut = true;
    return true;
}

// compositor ! 1280x960 I420 ! (time burnt in) ! queue ! x264 ! mp4mux ! file
bool MosaicExport::AddOutput(const MosaicRequest& request, GstElement*& compositor,
                             GstElement*& mux) {
    GstBin* graph = GST_BIN(mGraph);
    compositor = AddElement(graph, "compositor");
    GstElement* size = AddElement(graph, "capsfilter");
    GstElement* queue = AddElement(graph, "queue");
    GstElement* encoder = AddElement(graph, "x264enc");
    GstElement* profile = AddElement(graph, "capsfilter");
    mux = AddElement(graph, "mp4mux");
    GstElement* sink = AddElement(graph, "filesink");
    if (compositor == nullptr || size == nullptr || queue == nullptr || encoder == nullptr ||
        profile == nullptr || mux == nullptr || sink == nullptr)
        return Fail("the H.264 encoder or the MP4 writer is not installed");
    gst_util_set_object_arg(G_OBJECT(compositor), "background", "black");
    // Fixing size and rate right behind the compositor makes it produce exactly this format, which
    // OnMosaicFrame later reads from the pad's caps.
    SetCaps(size, gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "I420", "width",
                                      G_TYPE_INT, kMosaicWidth, "height", G_TYPE_INT, kMosaicHeight,
                                      "framerate", GST_TYPE_FRACTION, mRate.num, mRate.den,
                                      "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, nullptr));
    ConfigureEncoder(encoder, request.quality, mRate);
    SetCaps(profile,
            gst_caps_new_simple("video/x-h264", "profile", G_TYPE_STRING, "main", nullptr));
    // The muxer keeps the pictures aside until the index is written in
    // front of them: beside the target, not in a temporary folder that
    // may be small; it removes that file itself.
    const std::string aside = mFile.Path() + "-data";
    g_object_set(mux, "faststart", TRUE, "faststart-file", aside.c_str(), nullptr);
    g_object_set(sink, "location", mFile.Path().c_str(), nullptr);
    if (!gst_element_link_many(compositor, size, queue, encoder, profile, mux, sink, nullptr))
        return Fail("the mosaic cannot be encoded");
    // The probe sits before the queue and the encoder, where frames are still raw and can be drawn
    // on.
    GstPad* out = gst_element_get_static_pad(size, "src");
    gst_pad_add_probe(out, GST_PAD_PROBE_TYPE_BUFFER, &MosaicExport::OnMosaicFrame, this, nullptr);
    gst_object_unref(out);
    return true;
}

bool MosaicExport::AddChannels(const MosaicRequest& request, GstElement* compositor) {
    for (const MosaicChannel& channel : request.channels) {
        OutputSpan span = SpanOfFile(channel.startSeconds, request.inSeconds, request.outSeconds);
        span.rateNum = mRate.num;
        span.rateDen = mRate.den;
        IUnknown* filter = nullptr;
        std::string error;
        const bool added =
            AddChannelBranch(GST_BIN(mGraph), compositor, channel, span, &filter, error);
        // Kept even when the branch failed, since the filter may have been made before a later
        // step went wrong; Release gives the reference back.
        if (filter != nullptr) mFilters.push_back(filter);
        if (!added) return Fail(error);
    }
    return true;
}

// Each mosaic frame gets the recording time it shows, and counts for the
// progress.
GstPadProbeReturn MosaicExport::OnMosaicFrame(GstPad* pad, GstPadProbeInfo* info, gpointer self) {
    auto* exporter = static_cast<MosaicExport*>(self);
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    // Frames that leave early here pass on without a burnt time and do not count towards the
    // progress.
    if (buffer == nullptr || !GST_BUFFER_PTS_IS_VALID(buffer)) return GST_PAD_PROBE_OK;
    const GstClockTime pts = GST_BUFFER_PTS(buffer);
    GstCaps* caps = gst_pad_get_current_caps(pad);
    GstVideoInfo video;
    const bool known = caps != nullptr && gst_video_info_from_caps(&video, caps);
    if (caps != nullptr) gst_caps_unref(caps);
    if (!known) return GST_PAD_PROBE_OK;
    // This may return a copy and gives up the old reference, so the probe info must receive the
    // result before the frame goes on.
    buffer = gst_buffer_make_writable(buffer);
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    std::lock_guard<std::mutex> hold(exporter->mLock);
    GstVideoFrame frame;
    if (gst_video_frame_map(&frame, &video, buffer, GST_MAP_READWRITE)) {
        // Mosaic stamps count from 0 at the range's start: with the range starting at 12.5 s, the
        // frame at 2 s shows 14.5 s.
        const double seconds = exporter->mInSeconds + static_cast<double>(pts) / GST_SECOND;
        BurnTime(frame, FormatBurnTime(seconds));
        gst_video_frame_unmap(&frame);
    }
    exporter->mWritten = pts;
    return GST_PAD_PROBE_OK;
}

MosaicExport::Step MosaicExport::ProcessEvents() {
    for (;;) {
        Event event;
        {
            // The lock covers just the taking of the event. Held during Release it could deadlock,
            // as stopping the graph waits for streaming threads that may be in Queue or
            // OnMosaicFrame.
            std::lock_guard<std::mutex> hold(mLock);
            if (mEvents.empty()) return Step::Running;
            event = std::move(mEvents.front());
            mEvents.pop_front();
        }
        if (mGraph == nullptr) continue;  // left over from an export already ended
        Release();                        // the writer closes the file here
        if (!event.error.empty()) {
            Fail(event.error);
            return Step::Failed;
        }
        std::string error;
        // The end of the stream alone is not success: the finished file must also be kept at its
        // target, and a failure there counts as a failed export.
        if (!mFile.Keep(error)) {
            Fail(error);
            return Step::Failed;
        }
        return Step::Completed;
    }
}

// Also works with no export running: Release then finds nothing to stop. The events go last, when
// the stopped graph can add no more.
void MosaicExport::Abort() {
    Release();
    mFile.Discard();
    std::lock_guard<std::mutex> hold(mLock);
    mEvents.clear();
}

double MosaicExport::Progress() const {
    if (mLength == 0) return 0.0;
    // mWritten is the start time of the latest frame, so a 10 s range at 25 frames per second ends
    // at 9.96 / 10 = 0.996, not at 1.
    return std::clamp(static_cast<double>(mWritten.load()) / static_cast<double>(mLength), 0.0,
                      1.0);
}

// Can be called repeatedly, since the graph pointer and the filter list are emptied. Going to NULL
// comes first: it stops the streaming threads before the bus handler, the graph and the filters
// they use are let go.
void MosaicExport::Release() {
    if (mGraph != nullptr) {
        gst_element_set_state(mGraph, GST_STATE_NULL);
        GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(mGraph));
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
        gst_object_unref(bus);
        gst_object_unref(mGraph);
        mGraph = nullptr;
    }
    for (IUnknown* filter : mFilters) filter->Release();
    mFilters.clear();
}

// Returns false so that callers can pass it straight on. It discards the target, so a graph that
// has been started must be released first.
bool MosaicExport::Fail(const std::string& why) {
    mFailure = why;
    mFile.Discard();
    return false;
}

void MosaicExport::Queue(Event event) {
    std::lock_guard<std::mutex> hold(mLock);
    mEvents.push_back(std::move(event));
    // Called with mLock held, on the posting thread. The callback must not call ProcessEvents or
    // Abort directly, as both take this lock; it should pass the work to another thread.
    if (mNotify) mNotify();
}

// Runs on whichever thread posts the message. All messages are dropped after this look, since
// nothing here reads the bus later and they would pile up; with a drop, the handler has to release
// the message itself.
GstBusSyncReply MosaicExport::OnBusMessage(GstBus*, GstMessage* message, gpointer self) {
    auto* exporter = static_cast<MosaicExport*>(self);
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) exporter->Queue({true, {}});
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) exporter->Queue({false, Describe(message)});
    gst_message_unref(message);
    return GST_BUS_DROP;
}

}  // namespace korvo::playback
