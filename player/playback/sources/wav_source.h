// Source element for an MS ADPCM WAV file: the file's blocks, each stamped
// with its own time, go through an ADPCM decoder; the element's one output
// pad gives raw audio. It answers duration queries and time seeks.
#pragma once

#include <gst/gst.h>

#include <string>

namespace korvo::playback {

// A floating bin named `name`, or null when the file is not MS ADPCM WAV
// this engine can play or no ADPCM decoder is installed.
GstElement* MakeAdpcmWavSource(const std::string& path, const char* name);

}  // namespace korvo::playback
