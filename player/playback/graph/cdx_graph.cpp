// Life cycle, transport and position of the channel graph.
#include "player/playback/graph/cdx_graph.h"

#include <vector>

#include "player/playback/video/frame_slot.h"
#include "player/playback/stills/frame_tap.h"
#include "player/playback/graph/graph_event_queue.h"
#include "player/playback/graph/key_picture_gate.h"
#include "player/playback/graph/pipeline_bus.h"
#include "player/playback/graph/pipeline_transport.h"
#include "player/playback/stills/still_writer.h"
#include "player/playback/video/video_window.h"

using korvo::playback::FrameSlot;
using korvo::playback::GraphEventQueue;
using korvo::playback::PipelineBus;
using korvo::playback::PipelineTransport;
using korvo::playback::StartGroup;
using korvo::playback::VideoWindow;

namespace {

constexpr double kUnitsPerSecond = 10000000.0;
constexpr gint64 kNsPerUnit = 100;

}  // namespace

CDXGraph::CDXGraph() = default;

// A request no frame came for leaves no empty file behind.
CDXGraph::~CDXGraph() {
    if (auto pending = mStills.Cancel()) korvo::playback::DiscardStillPlaceholder(pending->path);
}

bool CDXGraph::CreateGraph(QWidget* owner) {
    if (mGraph != nullptr) return false;
    if (!mStartGroup) {
        g_warning("CDXGraph: no start group; SetStartGroup must come before CreateGraph");
        return false;
    }
    mOwner = owner;
    if (!gst_is_initialized()) gst_init(nullptr, nullptr);
    mGraph = gst_pipeline_new(nullptr);
    if (mGraph == nullptr) return false;
    gst_object_ref_sink(mGraph);
    mTransport = std::make_unique<PipelineTransport>(mGraph, mStartGroup);
    mMediaEvent = std::make_unique<GraphEventQueue>();
    mBus = std::make_unique<PipelineBus>(
        mGraph, std::vector<korvo::playback::BusListener*>{mTransport.get(), mMediaEvent.get()});
    mFrames = std::make_unique<FrameSlot>();
    mVideoWindow = new VideoWindow(mFrames.get());
    mVideoWindow->SetShownSizeListener(
        [this](int width, int height, bool magnified) { OnShownSize(width, height, magnified); });
    mHeldAtStop = false;
    return true;
}

void CDXGraph::SetStartGroup(StartGroup* group) {
    mStartGroup = group;
    if (mTransport) mTransport->SetStartGroup(group);
}

std::unique_ptr<ChannelGraph> MakeChannelGraph() {
    return std::make_unique<CDXGraph>();
}

bool CDXGraph::DestroyGraph() {
    if (mTransport) mTransport->Halt();
    // No frame arrives any more; a picture still being written finishes.
    mStillStore.Wait();
    mKeyGate.reset();
    if (mSource != nullptr) {
        gst_bin_remove(GST_BIN(mGraph), mSource);
        gst_object_unref(mSource);
        mSource = nullptr;
    }
    if (mpAudioRender != nullptr) {
        // Borrowed: only the graph's hold on it is given up.
        if (GST_OBJECT_PARENT(mpAudioRender) == GST_OBJECT(mGraph)) {
            gst_bin_remove(GST_BIN(mGraph), mpAudioRender);
        }
        mpAudioRender = nullptr;
    }
    mBus.reset();
    mTransport.reset();
    if (mVideoWindow != nullptr) {
        mVideoWindow->hide();
        delete mVideoWindow.data();
    }
    mFrames.reset();
    mMediaEvent.reset();
    if (mGraph != nullptr) {
        gst_object_unref(mGraph);
        mGraph = nullptr;
    }
    mScaler = nullptr;
    mShownWidth = 0;
    mShownHeight = 0;
    if (mpTurnFilter != nullptr) {
        mpTurnFilter->Release();
        mpTurnFilter = nullptr;
    }
    if (mTurnElement != nullptr) {
        gst_object_unref(mTurnElement);
        mTurnElement = nullptr;
    }
    if (mpVideoRender != nullptr) {
        gst_object_unref(mpVideoRender);
        mpVideoRender = nullptr;
    }
    mHeldAtStop = false;
    return true;
}

void CDXGraph::Run() {
    if (!mTransport || IsRunning()) return;
    // The stop flag stays: a start the pipeline refuses leaves the graph
    // where it was.
    mTransport->Play();
}

void CDXGraph::Pause() {
    if (!mTransport || IsPaused()) return;
    if (mTransport->Hold()) mHeldAtStop = false;
}

void CDXGraph::Stop() {
    if (!mTransport || IsStopped()) return;
    mHeldAtStop = mTransport->Hold();
}

// Paused and stopped are one pipeline state here (a stopped pipeline cannot
// seek); only a hold made by Stop or the preroll counts as stopped. A
// pipeline that has not even paused plays nothing: stopped as well.
bool CDXGraph::IsRunning() {
    return mTransport && mTransport->Heading() == PipelineTransport::Course::Playing;
}

bool CDXGraph::IsPaused() {
    return mTransport && mTransport->Heading() == PipelineTransport::Course::Paused && !mHeldAtStop;
}

bool CDXGraph::IsStopped() {
    if (!mTransport) return false;
    const PipelineTransport::Course course = mTransport->Heading();
    return course == PipelineTransport::Course::Idle ||
           (course == PipelineTransport::Course::Paused && mHeldAtStop);
}

bool CDXGraph::GetPositionSeconds(double& seconds) {
    gint64 position = 0;
    if (!mTransport || !mTransport->Position(position)) return false;
    seconds = static_cast<double>(position / kNsPerUnit) / kUnitsPerSecond;
    return true;
}

bool CDXGraph::SeekToSeconds(double seconds) {
    if (!mTransport) return false;
    const auto units = static_cast<gint64>(seconds * kUnitsPerSecond);
    // Before the file's first picture the pane is black until it plays.
    if (units >= 0 && mFrames) mFrames->BlankUntilPlayed(false);
    const bool done = mTransport->Seek(units * kNsPerUnit);
    if (units < 0 && done && mFrames) mFrames->BlankUntilPlayed(true);
    return done;
}

bool CDXGraph::HasSeeking() const {
    return mTransport != nullptr;
}

bool CDXGraph::QueryDurationSeconds(double& seconds) {
    gint64 duration = 0;
    if (!mTransport || !mTransport->Duration(duration)) return false;
    seconds = static_cast<double>(duration / kNsPerUnit) / kUnitsPerSecond;
    return true;
}

double CDXGraph::GetDurationSeconds() {
    if (mIsContainer) return mDuration;
    double seconds = 0.0;
    mDuration = QueryDurationSeconds(seconds) ? seconds : 0.0;
    return mDuration;
}
