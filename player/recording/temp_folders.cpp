#include "player/recording/temp_folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iterator>
#include <mutex>
#include <set>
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

void RemoveAt(int parent, const std::string& name, int depth);

// Removes the real folder `name` below the open folder `parent` with
// everything in it; anything else with that name (a link included) is left
// alone.
void RemoveFolderAt(int parent, const std::string& name, int depth) {
    if (depth >= kMaxDepth) return;
    const int folder = OpenFolderAt(parent, name.c_str());
    if (folder < 0) return;
    for (const std::string& entry : EntriesOf(folder)) RemoveAt(folder, entry, depth + 1);
    ::close(folder);
    ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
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
    RemoveFolderAt(parent, name, depth);
}

std::string ParentOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsRoot(const std::string& path) {
    return path == platform::TempRoot() || path == platform::TempRootFallback();
}

// A root's place holds nothing, a real folder, or something else (a file,
// a link, ...). One that cannot be looked at counts as empty: making the
// folder then fails.
enum class Place { Empty, Folder, Other };

Place PlaceOf(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return Place::Empty;
    return S_ISDIR(info.st_mode) ? Place::Folder : Place::Other;
}

// Says once per path, on standard error, that a root's name is taken and
// what the player does instead.
void ReportTakenName(const std::string& root, const std::string& instead) {
    static std::mutex lock;
    static std::set<std::string> reported;
    {
        std::lock_guard<std::mutex> hold(lock);
        if (!reported.insert(root).second) return;
    }
    if (instead.empty()) {
        std::fprintf(stderr,
                     "KorvoMediaPlayer: \"%s\" is not a folder; it is left as it is, and "
                     "recordings play from their own files.\n",
                     root.c_str());
    } else {
        std::fprintf(stderr,
                     "KorvoMediaPlayer: \"%s\" is not a folder; it is left as it is, and "
                     "recordings are split into \"%s\" instead.\n",
                     root.c_str(), instead.c_str());
    }
}

// The first root, in the order TempRoot, TempRootFallback, that is a real
// folder, or, when `make`, is made one (mode 0700); without `make`, also
// the first one that is free. "" when there is none. A root passed over
// because its name is taken is reported.
std::string FirstUsableRoot(bool make) {
    const std::string roots[] = {platform::TempRoot(), platform::TempRootFallback()};
    for (std::size_t n = 0; n < std::size(roots); ++n) {
        const std::string& root = roots[n];
        // mkdir never replaces or follows what is there, a link included.
        if (make && platform::MakeFolders(ParentOf(root), 0700)) ::mkdir(root.c_str(), 0700);
        switch (PlaceOf(root)) {
            case Place::Folder:
                return root;
            case Place::Empty:
                return make ? "" : root;
            case Place::Other:
                ReportTakenName(root, n + 1 < std::size(roots) ? roots[n + 1] : "");
                break;
        }
    }
    return "";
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
    const std::string root = FirstUsableRoot(true);
    if (root.empty()) return "";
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
    if (!IsRoot(ParentOf(path)) || name.empty() || name == "." || name == "..") return false;
    const int root =
        ::open(ParentOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (root < 0) return false;
    RemoveAt(root, name, 0);
    struct stat info {};
    const bool gone = ::fstatat(root, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0;
    ::close(root);
    return gone;
}

void SweepTempRoot() {
    for (const std::string& root : {platform::TempRoot(), platform::TempRootFallback()}) {
        const int parent = ::open(ParentOf(root).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (parent < 0) continue;
        RemoveFolderAt(parent, NameOf(root), 0);
        ::close(parent);
    }
    FirstUsableRoot(false);  // reports a taken name
}

}  // namespace korvo::recording
