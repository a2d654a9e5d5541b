// The modes of kvxsplit. Each takes the arguments after its own switch and
// returns the process exit status.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace kvxsplit {

using Args = std::vector<std::string>;

// kvxsplit --info [--av-sync] RECORDING
int RunInfo(const Args& args);

// kvxsplit --activity RECORDING
int RunActivity(const Args& args);

// kvxsplit --cut CHANNEL_FILE OUTPUT START_MS END_MS
int RunCut(const Args& args);

// kvxsplit --verify FOLDER: 0 when every output listed in
// FOLDER/manifest.json is there with its size and SHA-256.
inline constexpr int kVerifyFailed = 1;       // a file changed or missing
inline constexpr int kVerifyBadManifest = 5;  // the manifest missing or damaged
int RunVerify(const Args& args);

// kvxsplit [--av-sync] [--keep-partial] [--salvage] RECORDING FOLDER
int RunSplit(const Args& args);

// Prints the usage text to `out`: standard output when asked for with
// --help, standard error after a wrong command line.
void PrintUsage(std::FILE* out = stderr);

}  // namespace kvxsplit
