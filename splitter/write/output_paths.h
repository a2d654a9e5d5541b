// Names of the channel files inside the split folder.
#pragma once

#include <string>

namespace kvx_write_detail {

// Paths are built into buffers of this size, terminator included.
inline constexpr size_t kMaxPath = 260;

// The recording's file name without its folder and without its last four
// characters (the extension with its dot).
std::string BaseName(const char* input_path);

// Path of the file for `slot` (0 the WAV file, 1..4 the video channels);
// false, leaving `path` empty, when it does not fit kMaxPath.
bool ChannelFilePath(const char* folder, const std::string& base_name, int slot, bool av_sync,
                     std::string* path);

}  // namespace kvx_write_detail
