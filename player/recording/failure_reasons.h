// Why a recording could not be opened or split, in words for the details of
// the message box that reports it. The message itself says that it failed;
// these say what was found where it failed.
#pragma once

#include <string>

struct kvx_split_stats;

namespace korvo::recording {

// The system's text for `error` (an errno value): "No such file or
// directory", "Permission denied", "No space left on device".
std::string SystemReason(int error);

// What the start of the file at `path` shows when the splitter refused to
// open it: "The file is empty", or that it does not start with an ASF
// header; "" when it starts like a recording.
std::string RecordingStartReason(const std::string& path);

// Why the splitter refused with `code` (a KVX_ERROR_ value) when it opened
// the recording.
std::string OpenCodeReason(int code);

// Why the split ended with `code`. `stats` (may be null) gives the packets
// split and the error of a failed write; `declaredPackets` is the header's
// count (0 when it was never written).
std::string SplitCodeReason(int code, const kvx_split_stats* stats,
                            unsigned long long declaredPackets);

// "File: <path>\nReason: <reason>", the details of a box about one file.
std::string FileFailureDetails(const std::string& path, const std::string& reason);

}  // namespace korvo::recording
