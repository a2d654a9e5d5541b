/*
 * Maps a result code to a phrase worded to follow a file name, as in "manifest.json cannot be
 * read". The phrases are string literals, so callers never free them, and an unlisted code gives
 * "failed".
 */
#include "evidence/evidence_result.h"

namespace korvo::evidence {

const char* EvidenceResultText(int code) {
    switch (code) {
        case kEvidenceOk:
            return "done";
        case kEvidenceCannotRead:
            return "cannot be read";
        case kEvidenceCannotWrite:
            return "cannot be written";
        case kEvidenceBadManifest:
            return "is not a manifest of this format (damaged, or a field missing)";
        case kEvidenceBadName:
            return "names a file outside its folder";
        case kEvidenceHashFailed:
            return "could not be hashed";
        case kEvidenceCancelled:
            return "cancelled";
        default:
            return "failed";
    }
}

}  // namespace korvo::evidence
