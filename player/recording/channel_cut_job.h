// Cuts a time range out of one channel file into a new file of the same
// recording format, on a worker thread: the window keeps painting, reads
// the progress when it likes, and hears of the end through `finished`.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace korvo::recording {

class ChannelCutJob {
  public:
    // Called on the worker thread once the cut has ended, whatever the
    // outcome; post to the window from it, touch nothing of the job.
    explicit ChannelCutJob(std::function<void()> finished);
    // Cancels a cut still running and waits for it. Its file is removed
    // unless it was kept: a cut that ended while the caller was deciding
    // to stop leaves nothing either.
    ~ChannelCutJob();
    ChannelCutJob(const ChannelCutJob&) = delete;
    ChannelCutJob& operator=(const ChannelCutJob&) = delete;

    // Starts cutting `input`'s pictures from its key picture at or before
    // `startMs` to the last one at or before `endMs` into `output`, which
    // must not exist. False when a cut was started before.
    bool Start(const std::string& input, const std::string& output, std::int64_t startMs,
               std::int64_t endMs);
    // Asks the cut to stop; any thread.
    void Cancel() { m_cancel = true; }

    // 0..1 of the work done.
    double Progress() const;
    bool Done() const { return m_done; }
    // The splitter's result once Done(): 1 for a file written, else a
    // negative code (the file is then gone).
    int Result() const { return m_result; }
    // What it means for the user ("" for success).
    std::string Failure() const;
    // The file written stays when the job goes (after Done() with 1).
    void Keep() { m_keep = true; }

  private:
    static int OnProgress(std::uint64_t done, std::uint64_t total, void* user);

    std::function<void()> m_finished;
    std::string m_output;
    bool m_keep = false;
    std::thread m_worker;
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_done{false};
    std::atomic<int> m_result{0};
    std::atomic<std::uint64_t> m_packetsDone{0};
    std::atomic<std::uint64_t> m_packetsTotal{0};
};

}  // namespace korvo::recording
