// What kvxsplit says about interrupted recordings: how much a salvage found,
// and the pointer to --salvage when a split refuses one.
#pragma once

#include <string>

#include "splitter/write/kvx_split.h"

namespace kvxsplit {

// "152 of 410 packets, 8.2 s of 21.8 s", or for a header the recorder never
// finished, what is known ("152 packets, 8.2 s; the header was never
// finished ..."); a packet that was refused is named with its code.
std::string SalvageSummary(const kvx_split_stats& stats);

// Whether a split that answered `rc` met an interrupted recording that
// --salvage can split: the file ended in its packets (KVX_ERROR_EOF), or the
// header gives no packet count (`unfinished_header`) and nothing came out.
bool SalvageMayHelp(int rc, bool unfinished_header, const kvx_split_stats& stats);

// Tells, on standard error, that `recording` ends early and --salvage splits
// what is there.
void PrintSalvageHint(const std::string& recording);

}  // namespace kvxsplit
