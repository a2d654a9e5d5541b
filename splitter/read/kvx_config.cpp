// The one configuration switch of the splitter: the AV-sync mode.
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/executable_folder.h"
#include "platform/folders.h"
#include "platform/ini_profile.h"
#include "splitter/read/kvx_file.h"

namespace {

std::string g_config_folder;  // empty: the default lookup
int g_forced_av_sync = -1;

bool IsFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The user's configuration, then the system's, then the one beside the
// program (where a build tree keeps it); the first Config.INI found counts.
std::string ConfigPath() {
    if (!g_config_folder.empty()) return g_config_folder + "/Config.INI";
    const char* env = std::getenv("KORVO_CONFIG_DIR");
    if (env != nullptr && *env != '\0') return std::string(env) + "/Config.INI";
    std::vector<std::string> folders = {korvo::platform::PlayerConfigFolder()};
    for (const std::string& dir : korvo::platform::ConfigDirs())
        folders.push_back(dir + "/KorvoMediaPlayer");
    folders.push_back(korvo::platform::ExecutableFolder());
    for (const std::string& folder : folders)
        if (IsFile(folder + "/Config.INI")) return folder + "/Config.INI";
    return folders.back() + "/Config.INI";
}

}  // namespace

bool kvx_av_sync_enabled() {
    if (g_forced_av_sync >= 0) return g_forced_av_sync == 1;
    const std::string path = ConfigPath();
    return korvo::platform::GetPrivateProfileInt("SYS_SETTING", "iSupportAVSyncFunc", 0, path) == 1;
}

void kvx_set_config_folder(const char* folder) {
    g_config_folder = folder ? folder : "";
}

void kvx_force_av_sync(int mode) {
    g_forced_av_sync = (mode == 0 || mode == 1) ? mode : -1;
}
