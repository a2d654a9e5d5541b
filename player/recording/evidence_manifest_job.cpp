/*
 * Hashes a source file and its output files on a worker thread, then writes a manifest with their
 * sizes and digests into the output folder. Start hands the worker its own copies of the folder
 * and manifest; Run hashes the source first, then the outputs, and stops at the first failure, so
 * a manifest is written only after every hash succeeded. Byte counters feed Progress meanwhile.
 */
#include "player/recording/evidence_manifest_job.h"

#include <sys/stat.h>

#include "evidence/file_hash.h"

namespace korvo::recording {

using namespace korvo::evidence;

EvidenceManifestJob::~EvidenceManifestJob() {
    // The flag must be set before the join, or destruction would wait for all the hashing.
    m_cancel = true;
    if (m_worker.joinable()) m_worker.join();
}

bool EvidenceManifestJob::Start(const std::string& folder, Manifest manifest) {
    // The thread stays joinable after its work ends, so a job runs only once.
    if (m_worker.joinable()) return false;
    m_worker = std::thread([this, folder, manifest = std::move(manifest)]() mutable {
        m_result = Run(folder, std::move(manifest));
        m_done = true;
    });
    return true;
}

double EvidenceManifestJob::Progress() const {
    if (m_done) return 1.0;
    const std::uint64_t total = m_bytesTotal;
    return total == 0 ? 0.0 : static_cast<double>(m_bytesDone) / static_cast<double>(total);
}

int EvidenceManifestJob::Run(const std::string& folder, Manifest manifest) {
    // The sizes as they stand give the progress its whole.
    std::uint64_t total = 0;
    struct stat facts {};
    if (stat(manifest.sourcePath.c_str(), &facts) == 0)
        total += static_cast<std::uint64_t>(facts.st_size);
    for (const ManifestFile& file : manifest.outputs)
        if (stat((folder + "/" + file.name).c_str(), &facts) == 0)
            total += static_cast<std::uint64_t>(facts.st_size);
    m_bytesTotal = total;

    if (const int hashed = Hash(manifest.sourcePath, manifest.sourceSize, manifest.sourceSha256);
        hashed != kEvidenceOk) {
        m_failedFile = manifest.sourcePath;
        return hashed;
    }
    for (ManifestFile& file : manifest.outputs) {
        const std::string path = folder + "/" + file.name;
        if (const int hashed = Hash(path, file.size, file.sha256); hashed != kEvidenceOk) {
            m_failedFile = path;
            return hashed;
        }
    }
    // Catches a cancel that came after the last hashing callback, before anything is written.
    if (m_cancel) return kEvidenceCancelled;
    const std::string path = folder + "/" + kManifestFileName;
    const int written = WriteManifest(manifest, path);
    if (written != kEvidenceOk) m_failedFile = path;
    return written;
}

int EvidenceManifestJob::Hash(const std::string& path, std::uint64_t& size, std::string& sha256) {
    // HashFile counts from zero for each file: 40 bytes into an output after a 100-byte source
    // gives 140.
    const std::uint64_t before = m_bytesDone;
    FileDigest digest;
    const int result = HashFile(path, digest, [this, before](std::uint64_t done) {
        m_bytesDone = before + done;
        return !m_cancel;
    });
    if (result != kEvidenceOk) return result;
    size = digest.size;
    sha256 = digest.sha256;
    return kEvidenceOk;
}

}  // namespace korvo::recording
