/*
 * Runs one cut on a worker thread and shares its state with other threads through atomics. The cut
 * calls OnProgress, which publishes the packet counts that Progress reads and passes a pending
 * cancel back as its return value.
 */
#include "player/recording/channel_cut_job.h"

#include <unistd.h>

#include "splitter/read/kvx_result.h"
#include "splitter/write/kvx_cut.h"

namespace korvo::recording {

ChannelCutJob::ChannelCutJob(std::function<void()> finished) : m_finished(std::move(finished)) {}

ChannelCutJob::~ChannelCutJob() {
    m_cancel = true;
    if (!m_worker.joinable()) return;
    // The join must come first: only then is m_result final and the file no longer being written.
    m_worker.join();
    if (m_result == KVX_SUCCESS && !m_keep) unlink(m_output.c_str());
}

bool ChannelCutJob::Start(const std::string& input, const std::string& output,
                          std::int64_t startMs, std::int64_t endMs) {
    // The thread stays joinable after its cut has ended, so a job serves for one cut only.
    if (m_worker.joinable()) return false;
    m_output = output;
    m_worker = std::thread([this, input, output, startMs, endMs] {
        // The result is stored before m_done, so whoever sees Done() also reads the final result.
        m_result = kvx_cut_channel(input.c_str(), output.c_str(), startMs, endMs, OnProgress, this);
        m_done = true;
        if (m_finished) m_finished();
    });
    return true;
}

int ChannelCutJob::OnProgress(std::uint64_t done, std::uint64_t total, void* user) {
    auto* job = static_cast<ChannelCutJob*>(user);
    job->m_packetsTotal = total;
    job->m_packetsDone = done;
    return job->m_cancel ? 1 : 0;
}

double ChannelCutJob::Progress() const {
    if (m_done) return 1.0;
    const std::uint64_t total = m_packetsTotal;
    // The total is 0 until the first progress call, which would otherwise divide by zero.
    return total == 0 ? 0.0 : static_cast<double>(m_packetsDone) / static_cast<double>(total);
}

std::string ChannelCutJob::Failure() const {
    switch (m_result.load()) {
        // 0 is the initial value, meaning no result yet, and gives no text either.
        case 0:
        case KVX_SUCCESS:
            return {};
        case KVX_ERROR_CANCELLED:
            return "cancelled, the unfinished file was removed";
        case KVX_ERROR_FAIL_OPEN_FILE:
            return "the channel file cannot be read or the new file cannot be made";
        case KVX_ERROR_INVALID_VALUE:
            return "the channel has no picture in the range";
        case KVX_ERROR_WRITE:
            return "the file could not be written (is the disk full?); nothing was kept";
        case KVX_ERROR_BUSY:
            return "a recording is being split; try again when it is done";
        default:
            return std::string("the channel file could not be cut (") +
                   kvx_result_name(m_result) + ")";
    }
}

}  // namespace korvo::recording
