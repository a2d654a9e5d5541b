/*
 * Builds the paths of the user's and the system's folders from environment variables, with a fixed
 * default for each one that is unset or relative. The home folder is the root of the per-user
 * defaults, so its own fallback carries through to the cache, config and data folders. Nothing is
 * remembered between calls; each one reads the environment again. Most functions only join
 * strings, while the creation of missing folders goes through one recursive helper.
 */
#include "platform/folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>

#include "platform/executable_folder.h"

namespace korvo::platform {
namespace {

constexpr char kProgramFolder[] = "KorvoMediaPlayer";
constexpr char kTempRootName[] = "RUvadoro";
constexpr char kTempRootFallbackName[] = "RUvadoro.1";

// An absolute value of the variable, or "".
std::string AbsoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] == '/' ? value : "";
}

// A relative value counts as unset: with HOME=/home/u, XDG_CACHE_HOME=cache gives /home/u/.cache.
std::string BaseFolder(const char* variable, const char* underHome) {
    std::string folder = AbsoluteFromEnvironment(variable);
    return folder.empty() ? HomeFolder() + underHome : folder;
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// XDG_PICTURES_DIR="$HOME/Pictures" as user-dirs.dirs writes it: only
// absolute values and values relative to $HOME count.
std::string PicturesFromUserDirs() {
    std::ifstream file(ConfigHome() + "/user-dirs.dirs");
    const std::string key = "XDG_PICTURES_DIR=\"";
    std::string line;
    while (std::getline(file, line)) {
        // The key has to start at column 0, so lines commented out with '#' are passed over. The
        // first matching line decides the result.
        if (line.rfind(key, 0) != 0) continue;
        const auto end = line.find('"', key.size());
        if (end == std::string::npos) return "";
        std::string value = line.substr(key.size(), end - key.size());
        // Drops the five characters of "$HOME", so "$HOME/Pictures" becomes "/home/u/Pictures"
        // when the home folder is /home/u.
        if (value.rfind("$HOME", 0) == 0) value = HomeFolder() + value.substr(5);
        return !value.empty() && value[0] == '/' ? value : "";
    }
    return "";
}

// The absolute folders of a ':'-separated list variable, else `fallback`.
std::vector<std::string> FolderList(const char* variable, std::vector<std::string> fallback) {
    std::vector<std::string> folders;
    const char* value = std::getenv(variable);
    const std::string list = value != nullptr ? value : "";
    std::size_t start = 0;
    // For "/a:/b" (size 5) start goes 0, 3, 6 and the loop ends. An empty list still runs once,
    // yielding an empty element that is dropped.
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find(':', start), list.size());
        const std::string folder = list.substr(start, end - start);
        if (!folder.empty() && folder[0] == '/') folders.push_back(folder);
        start = end + 1;
    }
    return folders.empty() ? fallback : folders;
}

}  // namespace

std::string HomeFolder() {
    if (std::string home = AbsoluteFromEnvironment("HOME"); !home.empty()) return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) {
        // Copied into a string here, because the passwd entry lives in static storage that later
        // lookups may overwrite.
        return pw->pw_dir;
    }
    return "/tmp";
}

std::string CacheHome() {
    return BaseFolder("XDG_CACHE_HOME", "/.cache");
}

std::string ConfigHome() {
    return BaseFolder("XDG_CONFIG_HOME", "/.config");
}

std::string DataHome() {
    return BaseFolder("XDG_DATA_HOME", "/.local/share");
}

std::vector<std::string> DataDirs() {
    return FolderList("XDG_DATA_DIRS", {"/usr/local/share", "/usr/share"});
}

std::vector<std::string> ConfigDirs() {
    return FolderList("XDG_CONFIG_DIRS", {"/etc/xdg"});
}

std::string RuntimeFolder() {
    if (std::string runtime = AbsoluteFromEnvironment("XDG_RUNTIME_DIR"); !runtime.empty()) {
        return runtime;
    }
    const std::string cache = CacheHome();
    MakeFolders(cache);
    return cache;
}

std::string TempRoot() {
    return CacheHome() + "/" + kTempRootName;
}

std::string TempRootFallback() {
    return CacheHome() + "/" + kTempRootFallbackName;
}

std::string PlayerConfigFolder() {
    return ConfigHome() + "/" + kProgramFolder;
}

std::string UserPicturesFolder() {
    std::string pictures = PicturesFromUserDirs();
    return pictures.empty() ? HomeFolder() + "/Pictures" : pictures;
}

std::string PrefixDataFolder() {
    const std::string program = ExecutableFolder();
    const auto slash = program.find_last_of('/');
    // The compared tail includes the slash, so "/opt/k/bin" matches and gives "/opt/k/share", but
    // "/usr/sbin" does not.
    if (slash == std::string::npos || program.compare(slash, std::string::npos, "/bin") != 0) {
        return "";
    }
    return program.substr(0, slash) + "/share";
}

std::string PlayerDataFolder() {
    if (const std::string share = PrefixDataFolder(); !share.empty()) {
        const std::string folder = share + "/" + kProgramFolder;
        if (IsFolder(folder)) return folder;
    }
    return ExecutableFolder();
}

bool MakeFolders(const std::string& path, unsigned mode) {
    if (path.empty() || IsFolder(path)) return !path.empty();
    const auto slash = path.find_last_of('/');
    // Parents come first, since mkdir creates one level only. The result can be ignored because a
    // missing parent makes the mkdir below fail. The test slash > 0 ends the recursion at the
    // root.
    if (slash != std::string::npos && slash > 0) MakeFolders(path.substr(0, slash), mode);
    // EEXIST is not yet a failure: another process may have just made the folder. The final check
    // tells that from a file of the same name.
    if (::mkdir(path.c_str(), mode) != 0 && errno != EEXIST) return false;
    return IsFolder(path);
}

}  // namespace korvo::platform
