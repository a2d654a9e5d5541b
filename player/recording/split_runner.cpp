/*
 * Runs one recording through the splitter, from opening to the finished channel files, and gathers
 * the result in a SplitOutcome. Run does the opening, the channel count and the folder on the
 * caller's thread, then SplitOnWorker splits on a second thread while a local event loop keeps the
 * caller's events moving. The two threads share the atomic members: the worker stores its progress
 * and reads the cancel flag, and a timer turns the progress into signals. The splitter's context
 * is global, so each path that opened it must release it.
 */
#include "player/recording/split_runner.h"

#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <ctime>
#include <thread>

#include "player/recording/failure_reasons.h"
#include "player/recording/recording_check.h"
#include "player/recording/temp_folders.h"
#include "splitter/read/kvx.h"
#include "splitter/write/kvx_split.h"

namespace korvo::recording {
namespace {

constexpr int kPollMs = 50;
constexpr char kCreateDirError[] = "Create Dir error!";
constexpr char kSplitBusy[] =
    "Another recording is being split. Open this one when that split has finished.";

struct ProgressTarget {
    std::atomic<bool>* cancel;
    std::atomic<quint64>* done;
    std::atomic<quint64>* total;
};

SalvageFacts TakeSalvageFacts(const kvx_split_stats& stats) {
    SalvageFacts facts;
    facts.packets = stats.packets;
    facts.declaredPackets = stats.declared_packets;
    facts.seconds = static_cast<double>(stats.salvaged_ms) / 1000.0;
    facts.declaredSeconds = static_cast<double>(stats.declared_ms) / 1000.0;
    facts.anyPicture = kvx_any_picture(&stats);
    return facts;
}

// Called by the splitter during the split, so it touches atomics only and emits no signal. A
// nonzero return asks the splitter to stop.
int OnSplitProgress(uint64_t done, uint64_t total, void* user) {
    auto* target = static_cast<ProgressTarget*>(user);
    target->done->store(done);
    target->total->store(total);
    return target->cancel->load() ? 1 : 0;
}

// Where the split's files lie on the recording's clock, whose 0 is the
// earliest of them.
SplitFileTimes FileTimesOf(const kvx_split_stats& stats) {
    SplitFileTimes times;
    const std::int64_t zero = kvx_clock_zero_ms(&stats);
    // Without a common zero the slots keep their defaults, -1 for "no file".
    if (zero < 0) return times;
    for (std::size_t slot = 0; slot < times.lateMs.size(); ++slot) {
        const std::int64_t start = stats.start_ms[slot];
        if (start < 0) continue;
        // With the zero at 1000, a file starting at 4000 is 3000 late. If its times were rebased
        // by 4000 its first time is 0, otherwise 4000. A last picture at 9000 lies at 8000.
        times.lateMs[slot] = start - zero;
        const std::int64_t shift = stats.time_rebased[slot] ? stats.time_rebase_ms[slot] : 0;
        times.firstMs[slot] = std::max<std::int64_t>(start - shift, 0);
        const std::int64_t last = stats.last_picture_ms[slot];
        times.lastPictureMs[slot] = last >= 0 ? last - zero : -1;
    }
    return times;
}

}  // namespace

SplitRunner::SplitRunner(QObject* parent) : QObject(parent) {}

SplitOutcome SplitRunner::Run(const std::string& path, bool salvage) {
    SplitOutcome outcome;
    // Cleared for each run, so a Cancel() made before Run starts has no effect on it.
    m_cancel = false;
    m_done = 0;
    m_total = 0;
    const int opened = kvx_open_recording(path.c_str());
    // No release here: the context belongs to the split that is still running.
    if (opened == KVX_ERROR_BUSY) {
        outcome.kind = SplitOutcome::Kind::Refused;
        outcome.messages.push_back(kSplitBusy);
        return outcome;
    }
    if (opened < 0) {
        kvx_release_recording();
        outcome.messages.push_back(OpenFailureMessage(opened));
        outcome.reason = RecordingStartReason(path);
        if (outcome.reason.empty()) outcome.reason = OpenCodeReason(opened);
        return outcome;
    }
    int channels = 0;
    // One channel needs no split. The outcome keeps its default kind, OwnFile, with no message.
    if (!kvx_count_channels(&channels) || channels <= 1) {
        kvx_release_recording();
        return outcome;
    }
    // A header the recorder never finished gives no packet count.
    const unsigned long long declared = g_current_recording->data_packets_count;
    const bool unfinished = declared == 0;
    // A fresh folder of its own for every split; without one nothing is
    // written and the recording plays from its own file.
    outcome.folder = MakeSplitFolder(std::time(nullptr));
    if (outcome.folder.empty()) {
        kvx_release_recording();
        outcome.messages.push_back(kCreateDirError);
        outcome.reason = SystemReason(errno);
        return outcome;
    }
    const int result = SplitOnWorker(outcome.folder, salvage);
    const kvx_split_stats* stats = kvx_last_split_stats();
    // Set for a first split only, so a salvage does not lead to the offer of another. A split that
    // succeeded counts too when the header gives no packet count and no picture came out; its kind
    // is still Split.
    outcome.endsEarly = !salvage && (result == KVX_ERROR_EOF ||
                                     (result >= 1 && unfinished && !kvx_any_picture(stats)));
    if (result == KVX_ERROR_CANCELLED || result == KVX_ERROR_BUSY) {
        DeleteSplitFolder(outcome.folder);
        outcome.folder.clear();
        outcome.kind = result == KVX_ERROR_BUSY ? SplitOutcome::Kind::Refused
                                                : SplitOutcome::Kind::Cancelled;
        if (result == KVX_ERROR_BUSY) outcome.messages.push_back(kSplitBusy);
    } else if (result >= 1) {
        outcome.kind = SplitOutcome::Kind::Split;
        outcome.activity = TakeLastSplitActivity();
        if (salvage) outcome.salvage = TakeSalvageFacts(*stats);
        for (std::size_t slot = 0; slot < outcome.channelPaths.size(); ++slot)
            outcome.channelPaths[slot] = stats->channel_path[slot];
        outcome.times = FileTimesOf(*stats);
    } else if (result < 0) {
        // The folder stays in the outcome with its partial files, and the caller removes it. A
        // result of 0 matches no branch and leaves OwnFile without a message.
        outcome.messages.push_back(SplitFailureMessage(result));
        outcome.reason = SplitCodeReason(result, stats, declared);
    }
    return outcome;
}

int SplitRunner::SplitOnWorker(const std::string& folder, bool salvage) {
    ProgressTarget target{&m_cancel, &m_done, &m_total};
    // The splitter now holds a pointer to a local, so the callback must be taken back before this
    // function returns.
    kvx_set_progress_callback(&OnSplitProgress, &target);
    std::atomic<bool> finished{false};
    int result = KVX_ERROR_INTERNAL;
    QEventLoop loop;
    std::thread worker([&] {
        result = salvage ? kvx_salvage_recording(folder.c_str(), 0)
                         : kvx_split_recording(folder.c_str(), 0);
        finished = true;
        // Wake the waiting thread now rather than at its next progress poll.
        // Qt's own call event carries the request: nothing made on this
        // thread is handed to the waiting one through Qt's event queue, whose
        // lock the ThreadSanitizer run cannot see.
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });

    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        emit progress(m_done.load(), m_total.load());
        if (finished.load()) loop.quit();
    });
    poll.start(kPollMs);
    // If the worker finishes between this test and exec, its queued quit is still delivered once
    // the loop runs, and the timer would end the loop as well.
    if (!finished.load()) loop.exec();
    poll.stop();
    // The join makes the worker's plain write to result visible here, and ends its use of loop and
    // target before they go out of scope.
    worker.join();
    kvx_set_progress_callback(nullptr, nullptr);
    // A split that ended with an error leaves its context to us.
    kvx_release_recording();
    return result;
}

}  // namespace korvo::recording
