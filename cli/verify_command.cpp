// kvxsplit --verify: an evidence package checked against its manifest, one
// line per file that differs and a verdict at the end.
#include <cstdio>

#include "cli/commands.h"
#include "evidence/package_check.h"

namespace kvxsplit {

using namespace korvo::evidence;

// Two kinds of failure are kept apart: CheckPackage's code says whether the manifest could be used
// at all, and `report.problems` lists what differs once it could. They end in different exit
// statuses, so a script can tell a damaged manifest from a changed file.
int RunVerify(const Args& args) {
    if (args.size() != 1) {
        PrintUsage(stderr);
        return 2;
    }
    const std::string& folder = args[0];
    PackageReport report;
    const int checked = CheckPackage(folder, report);
    if (checked != kEvidenceOk) {
        std::printf("kvxsplit: %s/%s %s\n", folder.c_str(), kManifestFileName,
                    EvidenceResultText(checked));
        std::printf("NOT VERIFIED: the manifest cannot be used\n");
        return kVerifyBadManifest;
    }
    // Runs before the verdict is chosen; with no problems it prints nothing and the VERIFIED line
    // stands alone.
    for (const PackageProblem& problem : report.problems)
        std::printf("%s: %s (%s)\n", ProblemWord(problem.kind), problem.name.c_str(),
                    problem.detail.c_str());
    const std::size_t listed = report.manifest.outputs.size();
    if (!report.problems.empty()) {
        std::printf("NOT VERIFIED: %zu of %zu files differ from the manifest\n",
                    report.problems.size(), listed);
        return kVerifyFailed;
    }
    // The source path and its SHA-256 are quoted from the manifest.
    std::printf("VERIFIED: %zu files as listed, from %s (SHA-256 %s)\n", listed,
                report.manifest.sourcePath.c_str(), report.manifest.sourceSha256.c_str());
    return 0;
}

}  // namespace kvxsplit
