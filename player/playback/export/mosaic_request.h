// What "Export view" writes: the channels the window shows, each with its
// quadrant, where its file begins on the recording's clock and the
// rotation it is shown with; the sound file and where it begins; the range
// of recording time; the output file and the encoder's quality. A plain
// value, so that any command that wants the window's view as a file can
// fill one in and hand it to MosaicExport.
#pragma once

#include <string>
#include <vector>

namespace korvo::playback {

struct MosaicChannel {
    std::string path;         // the channel file (ASF-structured)
    int slot = 0;             // quadrant: 0 top left, 1 top right, 2 bottom left, 3 bottom right
    double startSeconds = 0;  // where the file's time 0 lies on the recording's clock
    int rotation = 0;         // rotation filter mode (0 none .. 6)
    // The file time to start decoding from: a key picture at or before the
    // range's start (0 when unknown: the file is decoded from its start).
    double decodeFromSeconds = 0;
};

struct MosaicRequest {
    std::vector<MosaicChannel> channels;
    std::string soundPath;         // WAV file or a channel file carrying sound; "" for none
    double soundStartSeconds = 0;  // where the sound file's time 0 lies on the recording's clock
    double inSeconds = 0;          // the range [in, out) on the recording's clock
    double outSeconds = 0;
    std::string target;  // the MP4 file to write
    int quality = 0;     // x264 constant-quality value (0 best .. 51 worst)
};

}  // namespace korvo::playback
