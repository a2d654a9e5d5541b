#include "player/playback/rotation_setting.h"

#include <sys/stat.h>

#include <cstdlib>

#include "platform/ini_profile.h"

namespace korvo::playback {
namespace {

constexpr char kSection[] = "KorvoMediaPlayer";
constexpr char kKey[] = "Rotation";

std::string ConfigFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && *config == '/') return std::string(config) + "/KorvoMediaPlayer";
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : ".") + "/.config/KorvoMediaPlayer";
}

}  // namespace

std::string RotateIniPath() {
    return ConfigFolder() + "/Rotate.ini";
}

int ReadRotationSetting() {
    return platform::GetPrivateProfileInt(kSection, kKey, 0, RotateIniPath());
}

bool WriteRotationSetting(int mode) {
    const std::string folder = ConfigFolder();
    // The profile writer creates the file, not its folder.
    const auto slash = folder.rfind('/');
    if (slash != std::string::npos && slash > 0) ::mkdir(folder.substr(0, slash).c_str(), 0700);
    ::mkdir(folder.c_str(), 0700);
    return platform::WritePrivateProfileString(kSection, kKey, std::to_string(mode),
                                               RotateIniPath());
}

}  // namespace korvo::playback
