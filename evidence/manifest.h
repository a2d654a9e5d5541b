// What manifest.json of an evidence package holds: the source recording
// with its hash, the range exported on the recording's clock, the channels
// and their files, every output with its size and hash, the program and
// the time of export. Names of outputs are relative to the package folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "evidence/evidence_result.h"

namespace korvo::evidence {

// The layout this code writes; a reader refuses any other.
inline constexpr int kManifestFormatVersion = 1;
inline constexpr const char kManifestFileName[] = "manifest.json";

struct ManifestFile {
    std::string name;  // relative to the package folder
    std::uint64_t size = 0;
    std::string sha256;
};

struct ManifestChannel {
    int number = 0;                  // 1..4, as the recorder counts
    std::vector<std::string> files;  // names of outputs of this channel
};

struct Manifest {
    int formatVersion = kManifestFormatVersion;
    std::string programName;
    std::string programVersion;
    std::string exportedUtc;  // ISO 8601, e.g. 2026-12-17T06:50:00Z
    // The recording the package was made from; only read.
    std::string sourcePath;
    std::uint64_t sourceSize = 0;
    std::string sourceSha256;
    // The range on the recording's clock, in seconds and as the window
    // shows it.
    double rangeStartSeconds = 0.0;
    double rangeEndSeconds = 0.0;
    std::string rangeStartShown;
    std::string rangeEndShown;
    std::vector<ManifestChannel> channels;
    std::vector<ManifestFile> outputs;
};

// Writes `manifest` as JSON to `path` through a temporary file beside it,
// renamed into place once written whole. Refuses (kEvidenceBadName) a
// manifest whose names leave the folder.
int WriteManifest(const Manifest& manifest, const std::string& path);

// Reads and checks `path`: kEvidenceCannotRead when it cannot be read,
// kEvidenceBadManifest when a field is missing or of the wrong type or the
// format version is another, kEvidenceBadName when a name leaves the
// folder or a channel lists a file that is not an output.
int ReadManifest(const std::string& path, Manifest& manifest);

}  // namespace korvo::evidence
