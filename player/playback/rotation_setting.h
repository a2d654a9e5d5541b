// The one rotation mode of the whole player, kept across runs in
// $XDG_CONFIG_HOME/KorvoMediaPlayer/Rotate.ini (default ~/.config/...),
// section "KorvoMediaPlayer", key "Rotation". Every channel graph built later
// starts with it.
#pragma once

#include <string>

namespace korvo::playback {

std::string RotateIniPath();
// 0 when the file, the section or the key is missing.
int ReadRotationSetting();
// False when the file cannot be written.
bool WriteRotationSetting(int mode);

}  // namespace korvo::playback
