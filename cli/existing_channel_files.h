// The channel files a split would replace: kvxsplit refuses to overwrite
// them unless told to with --force. The player splits into a fresh folder
// of its own and never meets them.
#pragma once

#include <string>

namespace kvxsplit {

// The first of the files a split of `recording` would write into `folder`
// (in the mode the split will take: kvx_av_sync_enabled) that exists
// already; "" when none does. A folder standing at a file's place is not
// counted: the split cannot replace it and says so itself.
std::string FirstExistingChannelFile(const std::string& recording, const std::string& folder);

}  // namespace kvxsplit
