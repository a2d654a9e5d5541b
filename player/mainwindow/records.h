// The records of the window's file list and its open recording, which the
// playback session keeps.
#pragma once

#include "player/recording/loaded_recording.h"
#include "player/session/file_list.h"

// One entry of the file list.
using FileEntry = korvo::session::FileEntry;

// One open recording: its graphs, view and channel mask.
using Recording = korvo::recording::LoadedRecording;
