// What the channel graph reads itself from a channel file's header before
// any media element sees it.
#pragma once

#include <cstdint>
#include <string>

namespace korvo::playback {

// The file starts with the ASF header object's identifier.
bool IsAsfFile(const std::string& path);

// The signed 64-bit little-endian value at byte 102, in 100 ns units: the
// send duration of the file properties object when that object comes first
// in the header, as in every channel file the splitter writes. False when
// the file cannot be read that far.
bool ReadHeaderDuration(const std::string& path, std::int64_t& units);

}  // namespace korvo::playback
