// The check of an evidence package: every output its manifest lists is
// there, a plain file inside the folder, with the listed size and SHA-256.
#pragma once

#include <string>
#include <vector>

#include "evidence/manifest.h"

namespace korvo::evidence {

struct PackageProblem {
    enum class Kind {
        Missing,  // no file of that name (or not a plain file)
        Changed,  // its size or its hash differs from the manifest's
        Unreadable,
    };
    std::string name;
    Kind kind = Kind::Missing;
    std::string detail;  // what differs, for the user
};

struct PackageReport {
    Manifest manifest;
    std::vector<PackageProblem> problems;
};

// Reads `folder`/manifest.json and checks each output. Returns the
// manifest's code (ReadManifest) when it cannot be taken; otherwise
// kEvidenceOk, with the problems found (none: the package holds).
int CheckPackage(const std::string& folder, PackageReport& report);

const char* ProblemWord(PackageProblem::Kind kind);

}  // namespace korvo::evidence
