// The rotation modes of the player, kept across runs in
// $XDG_CONFIG_HOME/KorvoMediaPlayer/Rotate.ini (default ~/.config/...),
// section "KorvoMediaPlayer". Key "Rotation" holds the last mode set, which
// every channel graph built later starts with; since cameras are mounted
// differently, each channel's last mode is also kept under its own key
// ("RotationChannel1" to "RotationChannel4"), and a channel that has one
// starts with it instead.
#pragma once

#include <string>

namespace korvo::playback {

std::string RotateIniPath();
// Key "Rotation": 0 when the file, the section or the key is missing.
int ReadRotationSetting();
// The mode a graph of `channel` (1..4; 0 for unknown) starts with.
int ReadRotationSetting(int channel);
// Sets the mode of every channel: key "Rotation", and no channel keeps a
// mode of its own. False when the file cannot be written.
bool WriteRotationSetting(int mode);
// Sets key "Rotation" and, for a known channel, the channel's own key.
bool WriteRotationSetting(int channel, int mode);

}  // namespace korvo::playback
