#include "player/playback/graph/start_group.h"

#include <gst/gst.h>

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>

#include "player/playback/graph/pipeline_transport.h"

namespace korvo::playback {
namespace {

// Time to set the pipelines of one start playing; the base lies this far
// ahead so that none of them begins late.
constexpr GstClockTime kStartMargin = 15 * GST_MSECOND;
// A pipeline that takes longer than this to preroll does not hold back the
// others any longer.
constexpr qint64 kMaxWaitMs = 3000;
constexpr int kPollMs = 5;

}  // namespace

StartGroup::StartGroup(QObject* parent) : QObject(parent) {}

StartGroup::~StartGroup() = default;

void StartGroup::Request(PipelineTransport* transport) {
    if (std::find(mPending.begin(), mPending.end(), transport) == mPending.end()) {
        mPending.push_back(transport);
    }
    mWaiting.start();
    Schedule(0);
}

void StartGroup::Withdraw(PipelineTransport* transport) {
    mPending.erase(std::remove(mPending.begin(), mPending.end(), transport), mPending.end());
}

void StartGroup::Schedule(int delayMs) {
    if (QCoreApplication::instance() == nullptr) {
        // Without an event loop nothing else can be asked to run meanwhile.
        while (!mPending.empty()) Commit();
        return;
    }
    if (mScheduled) return;
    mScheduled = true;
    QTimer::singleShot(delayMs, this, [this] {
        mScheduled = false;
        Commit();
    });
}

void StartGroup::Commit() {
    if (mPending.empty()) return;
    const bool allReady = std::all_of(mPending.begin(), mPending.end(),
                                      [](PipelineTransport* t) { return t->ReadyToStart(); });
    if (!allReady && mWaiting.elapsed() < kMaxWaitMs) {
        if (QCoreApplication::instance() == nullptr) {
            g_usleep(kPollMs * 1000);
        } else {
            Schedule(kPollMs);
        }
        return;
    }
    const GstClockTime base = gst_clock_get_time(SharedPlaybackClock()) + kStartMargin;
    std::vector<PipelineTransport*> starting;
    starting.swap(mPending);
    for (PipelineTransport* transport : starting) transport->StartAt(base);
}

}  // namespace korvo::playback
