#include "player/playback/graph/start_group.h"

#include <algorithm>

#include "player/playback/graph/pipeline_transport.h"

namespace korvo::playback {
namespace {

// Time to set the pipelines of one start playing; the base lies this far
// ahead so that none of them begins late.
constexpr GstClockTime kStartMargin = 15 * GST_MSECOND;
// A pipeline that takes longer than this to preroll does not hold back the
// others any longer.
constexpr int kMaxWaitMs = 3000;

}  // namespace

StartGroup::StartGroup(QObject* parent) : QObject(parent) {
    mDeadline.setSingleShot(true);
    connect(&mDeadline, &QTimer::timeout, this, &StartGroup::Start);
}

StartGroup::~StartGroup() = default;

void StartGroup::Request(PipelineTransport* transport) {
    if (std::find(mPending.begin(), mPending.end(), transport) == mPending.end()) {
        mPending.push_back(transport);
    }
    mDeadline.start(kMaxWaitMs);
    QueueCheck();
}

void StartGroup::Withdraw(PipelineTransport* transport) {
    mPending.erase(std::remove(mPending.begin(), mPending.end(), transport), mPending.end());
    if (mPending.empty()) {
        mDeadline.stop();
        return;
    }
    // The one that held back the others may be gone; a seek withdraws and
    // asks again within one handler, and joins the same start.
    QueueCheck();
}

void StartGroup::QueueCheck() {
    if (mQueued) return;
    mQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            mQueued = false;
            Check();
        },
        Qt::QueuedConnection);
}

void StartGroup::Check() {
    if (mQueued || mPending.empty()) return;
    const bool allReady = std::all_of(mPending.begin(), mPending.end(),
                                      [](PipelineTransport* t) { return t->ReadyToStart(); });
    if (allReady) Start();
}

void StartGroup::Start() {
    mDeadline.stop();
    if (mPending.empty()) return;
    // Outputs that open anew before a start do so now that the others are
    // ready; the start waits for them (or for the deadline) once more.
    bool reopening = false;
    for (PipelineTransport* transport : mPending) {
        if (!transport->WantsReopen()) continue;
        transport->ReopenOutput();
        reopening = true;
    }
    if (reopening) {
        mDeadline.start(kMaxWaitMs);
        return;
    }
    const GstClockTime base = gst_clock_get_time(SharedPlaybackClock()) + kStartMargin;
    std::vector<PipelineTransport*> starting;
    starting.swap(mPending);
    // Each pipeline shows its stream its own latency after the clock: all
    // of them wait as long as the slowest, so that the same time stamp is
    // seen and heard at the same moment.
    GstClockTime latency = 0;
    for (PipelineTransport* transport : starting) latency = std::max(latency, transport->OwnLatency());
    for (PipelineTransport* transport : starting) transport->StartAt(base, latency);
}

}  // namespace korvo::playback
