// kvxsplit --info --json and --activity --json: what the check of one
// recording found, as one JSON object on one line, so that the lines of
// many runs make a JSON Lines file. A recording that is refused still gets
// its object, with the code and the reason; the exit status is the one the
// same mode without --json gives.
#pragma once

#include <string>

namespace kvxsplit {

// Opens and checks `recording` (writing nothing) and prints its object on
// standard output; with `activity`, the pictures and coded bytes of every
// channel per second as well. What the library prints while it works goes
// to standard error, so standard output holds the JSON line alone.
int RunJsonReport(const std::string& recording, bool activity);

}  // namespace kvxsplit
