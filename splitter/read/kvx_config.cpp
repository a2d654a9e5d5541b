// The one configuration switch of the splitter: the AV-sync mode.
#include <cstdlib>
#include <string>

#include "platform/executable_folder.h"
#include "platform/ini_profile.h"
#include "splitter/read/kvx_file.h"

namespace {

std::string g_config_folder;  // empty: the default lookup
int g_forced_av_sync = -1;

std::string ConfigFolder() {
    if (!g_config_folder.empty()) return g_config_folder;
    const char* env = std::getenv("KORVO_CONFIG_DIR");
    if (env != nullptr && *env != '\0') return env;
    return korvo::platform::ExecutableFolder();
}

}  // namespace

bool kvx_av_sync_enabled() {
    if (g_forced_av_sync >= 0) return g_forced_av_sync == 1;
    std::string path = ConfigFolder() + "/Config.INI";
    return korvo::platform::GetPrivateProfileInt("SYS_SETTING", "iSupportAVSyncFunc", 0, path) == 1;
}

void kvx_set_config_folder(const char* folder) {
    g_config_folder = folder ? folder : "";
}

void kvx_force_av_sync(int mode) {
    g_forced_av_sync = (mode == 0 || mode == 1) ? mode : -1;
}
