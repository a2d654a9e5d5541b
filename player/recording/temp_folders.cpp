#include "player/recording/temp_folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/folders.h"

namespace korvo::recording {
namespace {

constexpr int kMaxNameTries = 1000;
constexpr int kMaxDepth = 64;

int OpenFolderAt(int parent, const char* name) {
    return ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

std::vector<std::string> EntriesOf(int folder) {
    std::vector<std::string> names;
    const int listing = ::dup(folder);
    if (listing < 0) return names;
    DIR* dir = ::fdopendir(listing);
    if (dir == nullptr) {
        ::close(listing);
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

// Removes `name` below the open folder `parent`: a real folder with its
// contents, anything else (a link included) by unlinking the entry itself.
void RemoveAt(int parent, const std::string& name, int depth) {
    struct stat info {};
    if (::fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return;
    if (!S_ISDIR(info.st_mode)) {
        ::unlinkat(parent, name.c_str(), 0);
        return;
    }
    if (depth >= kMaxDepth) return;
    const int folder = OpenFolderAt(parent, name.c_str());
    if (folder < 0) return;
    for (const std::string& entry : EntriesOf(folder)) RemoveAt(folder, entry, depth + 1);
    ::close(folder);
    ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
}

std::string ParentOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string SplitFolderName(std::time_t when) {
    std::tm local {};
    ::localtime_r(&when, &local);
    char name[64];
    std::snprintf(name, sizeof name, "tempFile%04d%02d%02d%02d%02d%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return name;
}

std::string MakeSplitFolder(std::time_t when) {
    const std::string root = platform::TempRoot();
    if (!platform::MakeFolders(root, 0700)) return "";
    const std::string base = root + "/" + SplitFolderName(when);
    for (int attempt = 1; attempt <= kMaxNameTries; ++attempt) {
        const std::string folder = attempt == 1 ? base : base + "-" + std::to_string(attempt);
        // mkdir never reuses an existing entry, link or not: each split gets
        // a folder nobody else wrote into.
        if (::mkdir(folder.c_str(), 0700) == 0) return folder;
        if (errno != EEXIST) return "";
    }
    return "";
}

bool DeleteSplitFolder(const std::string& folder) {
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const std::string name = NameOf(path);
    if (ParentOf(path) != platform::TempRoot() || name.empty() || name == "." || name == "..") {
        return false;
    }
    const int root = ::open(platform::TempRoot().c_str(),
                            O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (root < 0) return false;
    RemoveAt(root, name, 0);
    struct stat info {};
    const bool gone = ::fstatat(root, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0;
    ::close(root);
    return gone;
}

void SweepTempRoot() {
    const std::string root = platform::TempRoot();
    const int parent = ::open(ParentOf(root).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0) return;
    RemoveAt(parent, NameOf(root), 0);
    ::close(parent);
}

}  // namespace korvo::recording
