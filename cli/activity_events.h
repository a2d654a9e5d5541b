// kvxsplit --activity --events: the stretches of activity of each channel
// (splitter/write/kvx_activity_stretches.h) on the recording's clock.
#pragma once

namespace kvxsplit {

// Prints the stretches of the last split or check as CSV
// (channel,start,end,peak). False when memory ran out.
bool PrintActivityEvents();

}  // namespace kvxsplit
