/*
 * Tries the folder beside the program first and then tests what is on disk, since mkdir also fails
 * when the folder already exists.
 */
#include "player/mainwindow/picture_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/folders.h"

namespace korvo::mainwindow {
namespace {

bool IsWritableFolder(const std::string& path) {
    struct stat info {};
    // Creating files in a folder takes search permission as well as write permission.
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           ::access(path.c_str(), W_OK | X_OK) == 0;
}


}  // namespace

std::string PreparePictureFolder(const std::string& programFolder) {
    const std::string beside = programFolder + "/Pic/";
    ::mkdir(beside.c_str(), 0755);  // an existing folder is fine
    if (IsWritableFolder(beside)) return beside;
    const std::string fallback = platform::UserPicturesFolder() + "/KorvoMediaPlayer/";
    platform::MakeFolders(fallback, 0755);
    return fallback;
}

}  // namespace korvo::mainwindow
