// What the desktop's player controls show of the window, read from the
// window's controls and its session each time it is asked for: status,
// time, the open recording, volume, speed and where Next and Previous go.
#pragma once

#include <QString>
#include <QVariantMap>
#include <cstdint>

class CKorvoMediaPlayerDlg;

namespace korvo::mpris {

struct PlayerState {
    QString status;  // "Playing", "Paused" or "Stopped"
    std::int64_t positionUs = 0;
    QVariantMap metadata;  // empty when no recording is current
    QString trackId;       // object path of the current recording, "" for none
    double volume = 0.0;   // share of the volume slider's travel
    double rate = 1.0;
    bool canGoNext = false;
    bool canGoPrevious = false;
    bool canPlay = false;
    bool canSeek = false;
};

PlayerState ReadPlayerState(const CKorvoMediaPlayerDlg& dlg);

// The object path that names the recording at `path`: the same path gives
// the same name for as long as the program runs.
QString TrackIdOf(const QString& path);

// The path that stands for "no track".
inline constexpr const char* kNoTrack = "/org/mpris/MediaPlayer2/TrackList/NoTrack";

// The properties of org.mpris.MediaPlayer2.Player that differ between
// `before` and `after`, by their names, as PropertiesChanged carries them.
QVariantMap ChangedProperties(const PlayerState& before, const PlayerState& after);

}  // namespace korvo::mpris
