// Source elements for a file, as the graph picks them by the file's kind.
#pragma once

#include <gst/gst.h>

#include <string>

namespace korvo::playback {

// A channel file: reads the file and splits out its video stream. Its one
// output pad ("src") exists from the start and carries the first video
// stream once the header has been read. Null when the file is not an
// ASF-structured file.
GstElement* MakeContainerSource(const std::string& path, const char* name);

// The sound of a channel file that carries one (an AV-sync split's owner
// channel), decoded; the video is not. Null when the file is not an
// ASF-structured file.
GstElement* MakeContainerSoundSource(const std::string& path, const char* name);

// Any other file the framework can decode: output pads (raw media) appear as
// the streams are found. Null when the file cannot be read or is empty.
GstElement* MakeAutoSource(const std::string& path, const char* name);

}  // namespace korvo::playback
