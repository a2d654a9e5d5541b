// Where still pictures go: a "Pic" folder beside the program when that can
// be written, else a "KorvoMediaPlayer" folder in the user's pictures folder
// (the program may be installed where users cannot write).
#pragma once

#include <string>

namespace korvo::mainwindow {

// Creates the folder when it is missing and returns it with a trailing
// slash. `programFolder` has no trailing slash.
std::string PreparePictureFolder(const std::string& programFolder);

}  // namespace korvo::mainwindow
