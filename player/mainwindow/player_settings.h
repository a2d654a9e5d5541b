// What the player remembers between runs: the window's place, the sound's
// volume and mute, the file dialog's folder and the recordings opened last.
// They live in "Settings.ini" in the player's configuration folder, beside
// Rotate.ini. Every value read is checked; one that fails its check is left
// out (its default stands), and the file is written anew from what passed,
// so a damaged file is replaced at the next start.
#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

namespace korvo::mainwindow {

// The recent files list keeps this many recordings.
inline constexpr int kRecentFilesMax = 10;
// The volume slider's travel.
inline constexpr int kVolumeTravel = 10000;

struct PlayerSettings {
    // The window's normal rectangle; null when none was kept or it failed
    // its check. Whether it lies on a screen is checked where it is applied.
    QRect place;
    bool maximized = false;
    bool fullScreen = false;
    int volumePosition = kVolumeTravel;  // the slider's position, 0..kVolumeTravel
    bool muted = false;
    QString lastFolder;  // empty: the dialog's own default
    QStringList recent;  // absolute paths, most recent first
};

// $XDG_CONFIG_HOME/KorvoMediaPlayer/Settings.ini.
QString PlayerSettingsPath();

// The checked values of the file at `path`; defaults for whatever is
// missing, unreadable or out of range.
PlayerSettings ReadPlayerSettings(const QString& path);

// Replaces the file at `path` with `settings`; false when it cannot be
// written.
bool WritePlayerSettings(const PlayerSettings& settings, const QString& path);

// `path` put first in `recent`, once, the list cut to kRecentFilesMax.
QStringList WithRecentFile(QStringList recent, const QString& path);

}  // namespace korvo::mainwindow
