// The folders that splits write into, all inside the temporary root
// (platform::TempRoot, or platform::TempRootFallback when the first name is
// taken by something other than a folder). Deleting never follows a
// symbolic link and never touches anything outside the roots: a link inside
// a split folder is removed itself, its target is left alone, and a file or
// link in a root's place is not touched at all.
#pragma once

#include <ctime>
#include <string>

namespace korvo::recording {

// The folder name for a split started at local time `when`:
// "tempFile" + YYYYMMDDhhmmss.
std::string SplitFolderName(std::time_t when);

// Creates the temporary root when missing (mode 0700) and in it a new folder
// named for `when`; a name already taken (two splits in one second) gets
// "-2", "-3", ... The root is the first of the two that is a real folder or
// can be made one; a root passed over is reported once on standard error.
// Returns the folder, or "" when none could be made.
std::string MakeSplitFolder(std::time_t when);

// Removes a folder that MakeSplitFolder made, with everything in it. Refuses
// (false) any path that is not a direct child of one of the two roots.
bool DeleteSplitFolder(const std::string& folder);

// Removes both roots, where they are real folders, with everything below
// them; something else in a root's place stays as it is and is reported
// once. Failures are ignored; what cannot be removed stays.
void SweepTempRoot();

}  // namespace korvo::recording
