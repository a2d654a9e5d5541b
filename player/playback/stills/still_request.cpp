/*
 * Holds at most one pending still request behind one mutex; a set path is what marks it as
 * pending. Arm fills the slot, TakeDue empties it once a frame meets the time and flush
 * conditions, and PutBack refills it when that frame was of no use. Report passes the outcome to
 * the callback set by SetReport.
 */
#include "player/playback/stills/still_request.h"

namespace korvo::playback {

std::optional<StillRequest> StillRequestSlot::Arm(StillRequest request) {
    std::lock_guard<std::mutex> hold(mLock);
    std::optional<StillRequest> replaced = TakeLocked();
    mSnapshotPath = std::move(request.path);
    mSnapshotJpeg = request.jpeg;
    mNotBefore = request.notBefore;
    mAwaitFlush = request.afterFlush;
    return replaced;
}

std::optional<StillRequest> StillRequestSlot::Cancel() {
    std::lock_guard<std::mutex> hold(mLock);
    return TakeLocked();
}

// The caller holds mLock. mNotBefore may stay stale here: it is read only while a path is set, and
// Arm and PutBack overwrite it.
std::optional<StillRequest> StillRequestSlot::TakeLocked() {
    if (!mSnapshotPath) return {};
    StillRequest request{std::move(*mSnapshotPath), mSnapshotJpeg, mNotBefore};
    mSnapshotPath.reset();
    mSnapshotJpeg = false;
    mAwaitFlush = false;
    return request;
}

void StillRequestSlot::Flushed() {
    std::lock_guard<std::mutex> hold(mLock);
    mAwaitFlush = false;
}

void StillRequestSlot::SetReport(StillReport report) {
    std::lock_guard<std::mutex> hold(mLock);
    mReport = std::move(report);
}

// Under the lock. A frame of unknown time is taken rather than letting the
// request wait for ever.
bool StillRequestSlot::DueLocked(double sampleTime) const {
    if (!mSnapshotPath || mAwaitFlush) return false;
    // With mNotBefore 12.0, a frame at 11.96 is passed over and one at 12.0 is taken.
    return mNotBefore < 0.0 || sampleTime < 0.0 || sampleTime >= mNotBefore;
}

bool StillRequestSlot::IsDue(double sampleTime) const {
    std::lock_guard<std::mutex> hold(mLock);
    return DueLocked(sampleTime);
}

std::optional<StillRequest> StillRequestSlot::TakeDue(double sampleTime) {
    std::lock_guard<std::mutex> hold(mLock);
    if (!DueLocked(sampleTime)) return {};
    return TakeLocked();
}

void StillRequestSlot::PutBack(StillRequest request) {
    std::lock_guard<std::mutex> hold(mLock);
    if (mSnapshotPath) return;
    mSnapshotPath = std::move(request.path);
    mSnapshotJpeg = request.jpeg;
    mNotBefore = request.notBefore;
}

void StillRequestSlot::Report(const std::string& path, bool written,
                              const std::string& error) const {
    // Copied under the lock but called outside it, so the callback can use this slot again without
    // deadlocking on the non-recursive mutex.
    StillReport report;
    {
        std::lock_guard<std::mutex> hold(mLock);
        report = mReport;
    }
    if (report) report(path, written, error);
}

}  // namespace korvo::playback
