// What opening a recording checks before anything is split: the name, and
// the sound channel byte as the splitter checks it (kvx_check_channel_byte).
#pragma once

#include <string>

namespace korvo::recording {

struct FileCheck {
    bool ok = false;
    std::string message;    // for the user when not ok
    std::string reason;     // what the check found, for the message's details
    bool exclamation = false;  // the message warns rather than reports
    int audioChannel = -1;  // low nibble of byte 649, 0..4 when ok
};

// Accepts a path whose name holds ".kvx" or ".asf" in any case, anywhere
// (clip.asf.bak passes), that can be read and whose sound channel byte is
// 0..4. The path is used as given: names are case-sensitive here.
FileCheck CheckRecordingFile(const std::string& path);

// The messages for a code of the splitter: opening the recording, and
// splitting it.
std::string OpenFailureMessage(int code);
std::string SplitFailureMessage(int code);

}  // namespace korvo::recording
