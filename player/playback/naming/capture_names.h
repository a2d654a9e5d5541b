// Names of the files the player captures from a recording (still pictures,
// AVI exports): the local time stamp, then the channel, so that pictures of
// different channels taken together never share a name. A file that would
// collide with one already there gets the milliseconds as well, and a
// counter after them if even that is taken: nothing the user has is ever
// overwritten.
#pragma once

#include <chrono>
#include <string>

namespace korvo::playback {

// The moment a capture is named after.
using CaptureClock = std::chrono::system_clock;

// The local time as "%04d%02d%02d%02d%02d%02d" (year ... second).
std::string CaptureStamp(CaptureClock::time_point when);

// "<stamp>_ch<channel><extension>"; with `millis` >= 0 the milliseconds of
// the second follow the channel ("_ch2_045"), with `counter` > 0 a counter
// follows those ("_ch2_045_2"). `channel` counts from 1; `extension`
// includes its dot.
std::string CaptureFileName(CaptureClock::time_point when, int channel,
                            const std::string& extension, int millis = -1, int counter = 0);

// Creates a new, empty file for a capture of `channel` taken `when` in
// `folder` (which ends with '/'), under the first free name of the series
// above, and returns its path in `path`. The file is created exclusively,
// so a name that exists (a file, a folder, a link) is never reused. False
// when no file could be created; errno then tells why.
bool ClaimCaptureFile(const std::string& folder, CaptureClock::time_point when, int channel,
                      const std::string& extension, std::string& path);

// The path up to and including its last '/'; empty when it has none.
std::string FolderOfPath(const std::string& path);

}  // namespace korvo::playback
