// What a split (or a check) left each channel, in words: shared by the split
// mode, which names the files, and --info, which names the channels.
#pragma once

#include <string>

#include "splitter/write/kvx_split.h"

namespace kvxsplit {

// Exit status when no video channel got a single picture.
inline constexpr int kNothingSplitOut = 4;

// Why slot 0 (sound in the WAV file) or 1..4 (video) is left empty; "" when
// it is not. `av_sync`: there is no WAV file, the sound is not reported.
std::string EmptyReason(const kvx_split_stats& stats, int slot, bool av_sync);

// The per-stream counts of what the packets carried.
void PrintTally(const kvx_split_stats& stats);

}  // namespace kvxsplit
