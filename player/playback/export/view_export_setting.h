// The quality of "Export view", kept across runs like the rotation modes:
// $XDG_CONFIG_HOME/KorvoMediaPlayer/Export.ini (default ~/.config/...),
// section "ExportView", key "Quality": the H.264 encoder's constant-quality
// value, 0 (best, largest) to 51 (worst, smallest); 23 when the file, the
// section or the key is missing, and values outside 0..51 are brought
// into it. Each step of 6 about halves or doubles the file's size.
#pragma once

#include <string>

namespace korvo::playback {

inline constexpr int kDefaultViewQuality = 23;

std::string ExportIniPath();
int ReadViewExportQuality();
// False when the file cannot be written.
bool WriteViewExportQuality(int quality);

}  // namespace korvo::playback
