/*
 * Stores the mode as one decimal number in an ini file. Reading and writing both build the path
 * through RotateIniPath, so they meet at the same entry.
 */
#include "player/playback/rotation_setting.h"

#include "platform/folders.h"
#include "platform/ini_profile.h"

namespace korvo::playback {
namespace {

constexpr char kSection[] = "KorvoMediaPlayer";
constexpr char kKey[] = "Rotation";

}  // namespace

std::string RotateIniPath() {
    return platform::PlayerConfigFolder() + "/Rotate.ini";
}

int ReadRotationSetting() {
    return platform::GetPrivateProfileInt(kSection, kKey, 0, RotateIniPath());
}

bool WriteRotationSetting(int mode) {
    // The profile writer creates the file, not its folder.
    platform::MakeFolders(platform::PlayerConfigFolder());
    // The number goes out as text and ReadRotationSetting parses it back.
    return platform::WritePrivateProfileString(kSection, kKey, std::to_string(mode),
                                               RotateIniPath());
}

}  // namespace korvo::playback
