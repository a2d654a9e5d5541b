// The modes of kvxsplit. Each takes the arguments after its own switch and
// returns the process exit status.
#pragma once

#include <string>
#include <vector>

namespace kvxsplit {

using Args = std::vector<std::string>;

// kvxsplit --info [--av-sync] RECORDING
int RunInfo(const Args& args);

// kvxsplit [--av-sync] [--keep-partial] RECORDING FOLDER
int RunSplit(const Args& args);

// Prints the usage text to standard error.
void PrintUsage();

}  // namespace kvxsplit
