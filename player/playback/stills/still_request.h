// The still picture a channel graph has been asked for, handed from the UI
// thread (which arms it) to the channel's streaming thread (which takes it
// with the frame it is made of). Path and format travel together under one
// lock; a newer request replaces a pending one whole.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace korvo::playback {

struct StillRequest {
    std::string path;
    bool jpeg = false;
    // Stream time in seconds the frame must have reached; negative: the
    // next frame, whatever its time.
    double notBefore = -1.0;
    // Only a frame that comes after the next flush: a seek asked for after
    // arming. A frame of the old position still on its way, which may lie
    // past `notBefore` too, is not taken for the new one.
    bool afterFlush = false;
};

// Told on the streaming thread how a request ended: written, or not with a
// reason. It must hand over to its own thread itself.
using StillReport =
    std::function<void(const std::string& path, bool written, const std::string& error)>;

class StillRequestSlot {
  public:
    // UI thread. Returns the request it replaced, if one was pending.
    std::optional<StillRequest> Arm(StillRequest request);
    // Withdraws the pending request, if any.
    std::optional<StillRequest> Cancel();
    void SetReport(StillReport report);

    // Streaming thread: a flush has passed (a seek begins anew).
    void Flushed();

    // Streaming thread. Whether a frame of `sampleTime` seconds (negative
    // when unknown) is wanted.
    bool IsDue(double sampleTime) const;
    // The pending request when that frame is wanted; it is no longer pending.
    std::optional<StillRequest> TakeDue(double sampleTime);
    // A taken request whose frame was of no use waits for the next frame,
    // unless a newer one was armed meanwhile.
    void PutBack(StillRequest request);
    void Report(const std::string& path, bool written, const std::string& error) const;

  private:
    std::optional<StillRequest> TakeLocked();
    bool DueLocked(double sampleTime) const;

    mutable std::mutex mLock;
    // The spec'd pair: the target path (none: no request) and the format.
    std::optional<std::string> mSnapshotPath;
    bool mSnapshotJpeg = false;
    double mNotBefore = -1.0;
    bool mAwaitFlush = false;
    StillReport mReport;
};

}  // namespace korvo::playback
