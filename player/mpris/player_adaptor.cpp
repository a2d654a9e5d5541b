/*
 * Translates calls on the bus's player interface into window commands, and property reads into
 * fresh snapshots from ReadPlayerState. Nothing is cached here, so an answer reflects the window
 * at that moment. Seeks also pass through the bridge, which later reports them as Seeked.
 */
#include "player/mpris/player_adaptor.h"

#include <QDBusConnection>
#include <QTimer>
#include <cmath>

#include "player/mainwindow/korvo_media_player_dlg.h"
#include "player/mpris/local_uri.h"
#include "player/mpris/player_state.h"
#include "player/mpris/state_bridge.h"

namespace korvo::mpris {
namespace {

using Command = CKorvoMediaPlayerDlg::RemoteCommand;
using korvo::session::ShownChannels;

constexpr double kMicroseconds = 1e6;

// The player's speed nearest `rate`, on a scale of ratios.
int NearestSpeed(double rate) {
    int nearest = ShownChannels::NormalSpeedIndex();
    double best = INFINITY;
    for (int i = 0; i < ShownChannels::SpeedCount(); ++i) {
        // The logarithm compares ratios, not differences. Between speeds 1 and 2, a rate of 1.45
        // is 0.37 from 1 and 0.32 from 2, so 2 wins, although 1 is nearer by subtraction.
        const double apart = std::fabs(std::log(ShownChannels::SpeedAt(i) / rate));
        // Strictly less, so a tie keeps the lower index.
        if (apart < best) {
            best = apart;
            nearest = i;
        }
    }
    return nearest;
}

}  // namespace

PlayerAdaptor::PlayerAdaptor(QObject* parent, CKorvoMediaPlayerDlg& dlg, StateBridge& bridge,
                             OpenFiles open)
    : QDBusAbstractAdaptor(parent), m_dlg(dlg), m_bridge(bridge), m_open(std::move(open)) {}

QString PlayerAdaptor::PlaybackStatus() const {
    return ReadPlayerState(m_dlg).status;
}

double PlayerAdaptor::Rate() const {
    return ReadPlayerState(m_dlg).rate;
}

// A rate of 0 pauses, as the interface asks; rates outside the player's
// speeds are ignored.
void PlayerAdaptor::SetRate(double rate) {
    if (rate == 0.0) return Pause();
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
    if (!(rate >= MinimumRate() && rate <= MaximumRate())) return;
    m_dlg.RemoteSpeed(NearestSpeed(rate));
}

QVariantMap PlayerAdaptor::Metadata() const {
    return ReadPlayerState(m_dlg).metadata;
}

double PlayerAdaptor::Volume() const {
    return ReadPlayerState(m_dlg).volume;
}

void PlayerAdaptor::SetVolume(double volume) {
    m_dlg.RemoteVolume(volume);
}

qlonglong PlayerAdaptor::Position() const {
    return ReadPlayerState(m_dlg).positionUs;
}

double PlayerAdaptor::MinimumRate() const {
    // This and MaximumRate take the ends of the speed table, so they rely on its ascending order.
    return ShownChannels::SpeedAt(0);
}

double PlayerAdaptor::MaximumRate() const {
    return ShownChannels::SpeedAt(ShownChannels::SpeedCount() - 1);
}

bool PlayerAdaptor::CanGoNext() const {
    return ReadPlayerState(m_dlg).canGoNext;
}

bool PlayerAdaptor::CanGoPrevious() const {
    return ReadPlayerState(m_dlg).canGoPrevious;
}

bool PlayerAdaptor::CanPlay() const {
    return ReadPlayerState(m_dlg).canPlay;
}

bool PlayerAdaptor::CanSeek() const {
    return ReadPlayerState(m_dlg).canSeek;
}

void PlayerAdaptor::Play() {
    m_dlg.Remote(Command::Play);
}

void PlayerAdaptor::Pause() {
    m_dlg.Remote(Command::Pause);
}

void PlayerAdaptor::PlayPause() {
    m_dlg.Remote(Command::PlayPause);
}

void PlayerAdaptor::Stop() {
    m_dlg.Remote(Command::Stop);
}

void PlayerAdaptor::Next() {
    m_dlg.Remote(Command::Next);
}

void PlayerAdaptor::Previous() {
    m_dlg.Remote(Command::Previous);
}

void PlayerAdaptor::Seek(qlonglong offset) {
    // The offset is relative and may be negative: at 2,000,000 with an offset of -5,000,000 the
    // target is -3,000,000, which becomes 0.
    const qlonglong target = ReadPlayerState(m_dlg).positionUs + offset;
    SeekToMicroseconds(target < 0 ? 0 : target);
}

// A track id other than the current recording's is stale: the call is
// ignored, as is a position outside the recording.
void PlayerAdaptor::SetPosition(const QDBusObjectPath& trackId, qlonglong position) {
    const PlayerState state = ReadPlayerState(m_dlg);
    // An empty id means no recording is current, so there is nothing to position.
    if (state.trackId.isEmpty() || trackId.path() != state.trackId) return;
    const qlonglong length = state.metadata.value(QStringLiteral("mpris:length")).toLongLong();
    if (position < 0 || position > length) return;
    SeekToMicroseconds(position);
}

void PlayerAdaptor::SeekToMicroseconds(qlonglong position) {
    // Set before the seek, because the window may show its new state while RemoteSeek is still
    // running, and the bridge reads the flag then.
    m_bridge.ExpectSeek();
    m_dlg.RemoteSeek(static_cast<double>(position) / kMicroseconds);
}

void PlayerAdaptor::OpenUri(const QString& uri, const QDBusMessage& message) {
    QString path;
    if (!LocalPathOfUri(uri, path)) {
        // Stops Qt from sending its own empty reply in addition to the error sent below.
        message.setDelayedReply(true);
        QDBusConnection::sessionBus().send(message.createErrorReply(
            QDBusError::NotSupported, QStringLiteral("Only local files can be opened: ") + uri));
        return;
    }
    // Opening splits the recording while the window's events go on; the
    // caller has its answer before that starts.
    if (!m_open) return;
    // The chooser and path are captured by value, so the call does not depend on this adaptor;
    // with the window as context, it is dropped if the window goes first.
    QTimer::singleShot(0, &m_dlg, [open = m_open, path] { open({path}); });
}

}  // namespace korvo::mpris
