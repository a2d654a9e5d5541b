// The last step of an evidence export, on a worker thread: the source
// recording and every output hashed (SHA-256), then manifest.json written
// over them. The window keeps painting and reads the progress when it
// likes; a cancel stops the hashing between two chunks.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "evidence/manifest.h"

namespace korvo::recording {

class EvidenceManifestJob {
  public:
    EvidenceManifestJob() = default;
    // Cancels a job still running and waits for it.
    ~EvidenceManifestJob();
    EvidenceManifestJob(const EvidenceManifestJob&) = delete;
    EvidenceManifestJob& operator=(const EvidenceManifestJob&) = delete;

    // Hashes `manifest.sourcePath` and each output (named relative to
    // `folder`), fills in their sizes and hashes, and writes
    // `folder`/manifest.json. False when a job was started before.
    bool Start(const std::string& folder, evidence::Manifest manifest);
    void Cancel() { m_cancel = true; }

    bool Done() const { return m_done; }
    // kEvidenceOk once written; otherwise an evidence code.
    int Result() const { return m_result; }
    // Which file the failure concerns ("" for none).
    const std::string& FailedFile() const { return m_failedFile; }  // after Done()
    double Progress() const;

  private:
    int Run(const std::string& folder, evidence::Manifest manifest);
    int Hash(const std::string& path, std::uint64_t& size, std::string& sha256);

    std::thread m_worker;
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_done{false};
    std::atomic<int> m_result{evidence::kEvidenceOk};
    std::string m_failedFile;  // worker writes before m_done, UI reads after
    std::atomic<std::uint64_t> m_bytesDone{0};
    std::atomic<std::uint64_t> m_bytesTotal{0};
};

}  // namespace korvo::recording
