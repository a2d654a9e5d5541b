// The records the main window keeps for its file list and its open
// recording.
#pragma once

#include <string>

#include "player/recording/loaded_recording.h"

// One entry of the file list.
struct FileEntry {
    int slot = -1;     // index in m_recordings while this file's recording is open
    std::string path;  // as the user chose or dropped it
};

// One open recording: its graphs, view and channel mask.
using Recording = korvo::recording::LoadedRecording;
