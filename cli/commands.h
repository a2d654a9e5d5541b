// The modes of kvxsplit. Each takes the arguments after its own switch and
// returns the process exit status.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace kvxsplit {

using Args = std::vector<std::string>;

// kvxsplit --info [--av-sync] [--json] RECORDING
int RunInfo(const Args& args);

// kvxsplit --activity [--events | --json] RECORDING
int RunActivity(const Args& args);

// kvxsplit --cut CHANNEL_FILE OUTPUT START_MS END_MS
int RunCut(const Args& args);

// kvxsplit --verify FOLDER: 0 when every output listed in
// FOLDER/manifest.json is there with its size and SHA-256.
inline constexpr int kVerifyFailed = 1;       // a file changed or missing
inline constexpr int kVerifyBadManifest = 5;  // the manifest missing or damaged
int RunVerify(const Args& args);

// kvxsplit [--av-sync] [--keep-partial] [--salvage] [--force] RECORDING FOLDER
int RunSplit(const Args& args);

// Whether `arg` is a switch ("-x", "--name"); a lone "-" is not.
bool IsOption(const std::string& arg);
// "kvxsplit: unknown option OPTION" and the usage on standard error; 2.
int UnknownOption(const std::string& option);
// The usage on standard error after a wrong command line; 2.
int UsageError();

// Prints the usage text to `out`: standard output when asked for with
// --help, standard error after a wrong command line.
void PrintUsage(std::FILE* out = stderr);

}  // namespace kvxsplit
