/*
 * Keeps rotation modes in an ini file, where a channel's own key wins over the shared one. A write
 * for one channel changes the shared key too, so channels without a key follow it; a write for all
 * removes the channel keys, which would otherwise hide the new mode.
 */
#include "player/playback/graph/rotation_setting.h"

#include <cctype>

#include "platform/folders.h"
#include "platform/ini_profile.h"

namespace korvo::playback {
namespace {

constexpr char kSection[] = "KorvoMediaPlayer";
constexpr char kKey[] = "Rotation";
constexpr int kChannels = 4;

std::string ChannelKey(int channel) {
    return "RotationChannel" + std::to_string(channel);
}

bool IsChannel(int channel) {
    return channel >= 1 && channel <= kChannels;
}

}  // namespace

std::string RotateIniPath() {
    return platform::PlayerConfigFolder() + "/Rotate.ini";
}

int ReadRotationSetting() {
    return platform::GetPrivateProfileInt(kSection, kKey, 0, RotateIniPath());
}

int ReadRotationSetting(int channel) {
    const int shared = ReadRotationSetting();
    if (!IsChannel(channel)) return shared;
    // The shared mode serves as the default: with Rotation=2 and RotationChannel3=1, channel 3
    // gets 1 and channel 2 gets 2.
    return platform::GetPrivateProfileInt(kSection, ChannelKey(channel), shared, RotateIniPath());
}

bool WriteRotationSetting(int mode) {
    // The profile writer creates the file, not its folder.
    platform::MakeFolders(platform::PlayerConfigFolder());
    bool written = platform::WritePrivateProfileString(kSection, kKey, std::to_string(mode),
                                                       RotateIniPath());
    // The first failed delete ends the loop and is the result; the shared key is already written
    // by then.
    for (int channel = 1; channel <= kChannels && written; ++channel) {
        written = platform::DeletePrivateProfileEntry(kSection, ChannelKey(channel), RotateIniPath());
    }
    return written;
}

bool WriteRotationSetting(int channel, int mode) {
    platform::MakeFolders(platform::PlayerConfigFolder());
    const std::string value = std::to_string(mode);
    bool written = platform::WritePrivateProfileString(kSection, kKey, value, RotateIniPath());
    // Channel 0 or 5 sets the shared key alone, and that counts as success.
    if (written && IsChannel(channel)) {
        written = platform::WritePrivateProfileString(kSection, ChannelKey(channel), value,
                                                      RotateIniPath());
    }
    return written;
}

}  // namespace korvo::playback
