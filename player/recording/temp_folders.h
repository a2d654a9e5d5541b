// The folders that splits write into, all inside the temporary root
// (platform::TempRoot). Deleting never follows a symbolic link and never
// touches anything outside the root: a link inside a split folder is removed
// itself, its target is left alone.
#pragma once

#include <ctime>
#include <string>

namespace korvo::recording {

// The folder name for a split started at local time `when`:
// "tempFile" + YYYYMMDDhhmmss.
std::string SplitFolderName(std::time_t when);

// Creates the temporary root when missing (mode 0700) and in it a new folder
// named for `when`; a name already taken (two splits in one second) gets
// "-2", "-3", ... Returns the folder, or "" when none could be made.
std::string MakeSplitFolder(std::time_t when);

// Removes a folder that MakeSplitFolder made, with everything in it. Refuses
// (false) any path that is not a direct child of the temporary root.
bool DeleteSplitFolder(const std::string& folder);

// Removes the temporary root with everything below it. Failures are
// ignored; what cannot be removed stays.
void SweepTempRoot();

}  // namespace korvo::recording
