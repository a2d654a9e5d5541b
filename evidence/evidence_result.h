// The codes every evidence call returns: 0 for success, a negative value
// for what went wrong. No exception leaves this library.
#pragma once

namespace korvo::evidence {

enum EvidenceResult : int {
    kEvidenceOk = 0,
    // A file could not be opened or read (missing, not a plain file, a
    // read error).
    kEvidenceCannotRead = -1,
    // A file could not be made or written whole.
    kEvidenceCannotWrite = -2,
    // manifest.json is not JSON, or lacks a field, or a field has the
    // wrong type.
    kEvidenceBadManifest = -3,
    // The manifest names a file outside its folder.
    kEvidenceBadName = -4,
    // The hash could not be computed (libcrypto failed).
    kEvidenceHashFailed = -5,
    // The caller asked the work to stop.
    kEvidenceCancelled = -6,
};

// A short English phrase for a code.
const char* EvidenceResultText(int code);

}  // namespace korvo::evidence
