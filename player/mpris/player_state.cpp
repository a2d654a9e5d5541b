/*
 * Takes a snapshot of the window for the bus and compares two such snapshots. ReadPlayerState
 * gathers status, time, volume, speed and navigation from the session, the file list and the
 * volume slider. ChangedProperties then turns the differences between two readings into a map for
 * PropertiesChanged. Neither changes the window.
 */
#include "player/mpris/player_state.h"

#include <QCryptographicHash>
#include <QDBusObjectPath>
#include <QFileInfo>
#include <QSlider>
#include <QUrl>
#include <cmath>

#include "player/mainwindow/control_ids.h"
#include "player/mainwindow/korvo_media_player_dlg.h"

namespace korvo::mpris {
namespace {

constexpr double kMicroseconds = 1e6;

// Rounds to the nearest microsecond instead of cutting off: 2.5000006 seconds gives 2,500,001.
std::int64_t Micro(double seconds) {
    return static_cast<std::int64_t>(std::llround(seconds * kMicroseconds));
}

QString StatusOf(const korvo::session::PlaybackSession& session) {
    // One running channel is enough to count as playing.
    if (session.Shown().Running() != 0) return QStringLiteral("Playing");
    // Stop stops the graphs; Pause and the end of playback pause them.
    ChannelGraph* graph = session.Shown().LowestShown();
    // With no graph shown there is nothing to resume, so this counts as stopped as well.
    if (graph == nullptr || graph->IsStopped()) return QStringLiteral("Stopped");
    return QStringLiteral("Paused");
}

double VolumeOf(const CKorvoMediaPlayerDlg& dlg) {
    const auto* bar = qobject_cast<const QSlider*>(dlg.GetDlgItem(korvo::mainwindow::kIdcVolume));
    // A missing slider or one without travel reads as 0, which also avoids dividing by zero.
    if (bar == nullptr || bar->maximum() <= bar->minimum()) return 0.0;
    // The share is measured from the slider's minimum: on a range of 0 to 200, the value 50 gives
    // 0.25.
    return static_cast<double>(bar->value() - bar->minimum()) /
           static_cast<double>(bar->maximum() - bar->minimum());
}

QVariantMap MetadataOf(const QString& path, const QString& trackId, double totalSeconds) {
    QVariantMap metadata;
    // Wrapped as an object path so that it goes out with that D-Bus type and not as a plain
    // string.
    metadata.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(trackId)));
    metadata.insert(QStringLiteral("xesam:title"), QFileInfo(path).fileName());
    metadata.insert(QStringLiteral("xesam:url"),
                    QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString());
    metadata.insert(QStringLiteral("mpris:length"), static_cast<qlonglong>(Micro(totalSeconds)));
    return metadata;
}

}  // namespace

// Object paths allow only letters, digits and underscores between slashes, so the file path is
// hashed instead of embedded. The first 8 bytes of the digest become 16 hex digits after the "r".
QString TrackIdOf(const QString& path) {
    const QByteArray digest = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1);
    return QStringLiteral("/org/mpris/MediaPlayer2/KorvoMediaPlayer/Recording/r") +
           QString::fromLatin1(digest.left(8).toHex());
}

PlayerState ReadPlayerState(const CKorvoMediaPlayerDlg& dlg) {
    const korvo::session::PlaybackSession& session = dlg.Session();
    const korvo::session::FileList& files = session.Files();
    const korvo::session::ShownChannels& shown = session.Shown();
    PlayerState state;
    state.status = StatusOf(session);
    state.positionUs = Micro(shown.CurTime());
    state.volume = VolumeOf(dlg);
    state.rate = shown.Speed();
    // The guards of the window's Next and Previous.
    state.canGoNext = files.Count() > 0 && files.Current() < files.Count() - 1;
    // With three files and the second current (index 1), both directions are open; at index 2 only
    // Previous is.
    state.canGoPrevious = !files.Empty() && files.Current() >= 1;
    state.canPlay = session.HasCurrentFile();
    state.canSeek = session.Current() != nullptr;
    // Both conditions are needed: a session's recording must be current and its index must still
    // be in the list. Otherwise trackId and metadata stay empty, which SetPosition relies on to
    // refuse the call.
    if (session.Current() != nullptr && files.Has(files.Current())) {
        const QString path = QString::fromStdString(files.At(files.Current()).path);
        state.trackId = TrackIdOf(path);
        state.metadata = MetadataOf(path, state.trackId, shown.TotalTime());
    }
    return state;
}

// The position is left out on purpose of the comparison: it changes constantly while playing, and
// StateBridge reports jumps through Seeked instead. A new trackId shows up through the metadata
// that contains it.
QVariantMap ChangedProperties(const PlayerState& before, const PlayerState& after) {
    QVariantMap changed;
    if (before.status != after.status)
        changed.insert(QStringLiteral("PlaybackStatus"), after.status);
    if (before.metadata != after.metadata)
        changed.insert(QStringLiteral("Metadata"), after.metadata);
    if (before.volume != after.volume) changed.insert(QStringLiteral("Volume"), after.volume);
    if (before.rate != after.rate) changed.insert(QStringLiteral("Rate"), after.rate);
    if (before.canGoNext != after.canGoNext)
        changed.insert(QStringLiteral("CanGoNext"), after.canGoNext);
    if (before.canGoPrevious != after.canGoPrevious)
        changed.insert(QStringLiteral("CanGoPrevious"), after.canGoPrevious);
    if (before.canPlay != after.canPlay) {
        changed.insert(QStringLiteral("CanPlay"), after.canPlay);
        // CanPause is read from CanPlay in the adaptor, so the two must be announced together.
        changed.insert(QStringLiteral("CanPause"), after.canPlay);
    }
    if (before.canSeek != after.canSeek) changed.insert(QStringLiteral("CanSeek"), after.canSeek);
    return changed;
}

}  // namespace korvo::mpris
