/*
 * Keeps the export's quality in an ini file, held to the range 0 to 51 both when read and when
 * written.
 */
#include "player/playback/export/view_export_setting.h"

#include <algorithm>

#include "platform/folders.h"
#include "platform/ini_profile.h"

namespace korvo::playback {
namespace {

constexpr char kSection[] = "ExportView";
constexpr char kKey[] = "Quality";
constexpr int kBest = 0;
constexpr int kWorst = 51;

}  // namespace

std::string ExportIniPath() {
    return platform::PlayerConfigFolder() + "/Export.ini";
}

int ReadViewExportQuality() {
    const int quality =
        platform::GetPrivateProfileInt(kSection, kKey, kDefaultViewQuality, ExportIniPath());
    // The file can be edited by hand, so a stored 80 is read as 51.
    return std::clamp(quality, kBest, kWorst);
}

bool WriteViewExportQuality(int quality) {
    // Clamped before it becomes text: -3 is stored as 0.
    return platform::WritePrivateProfileString(
        kSection, kKey, std::to_string(std::clamp(quality, kBest, kWorst)), ExportIniPath());
}

}  // namespace korvo::playback
