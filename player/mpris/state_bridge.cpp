#include "player/mpris/state_bridge.h"

#include <QDBusMessage>
#include <QSlider>
#include <cstdlib>

#include "player/mainwindow/control_ids.h"
#include "player/mainwindow/korvo_media_player_dlg.h"
#include "player/mpris/player_adaptor.h"

namespace korvo::mpris {
namespace {

constexpr const char* kPlayerInterface = "org.mpris.MediaPlayer2.Player";
// Progress ticks and a busy event loop let the time lag behind the clock by
// a good part of a second; a jump beyond this is a seek.
constexpr double kJumpUs = 1.5e6;
constexpr double kMicrosecondsPerMs = 1e3;

}  // namespace

StateBridge::StateBridge(CKorvoMediaPlayerDlg& dlg, QDBusConnection bus, QString objectPath)
    : m_dlg(dlg), m_bus(std::move(bus)), m_path(std::move(objectPath)) {
    m_last = ReadPlayerState(m_dlg);
    m_sinceLast.start();
    m_dlg.OnStateShown([this] { OnStateShown(); });
    // The volume slider moves without a command.
    if (auto* bar = qobject_cast<QSlider*>(m_dlg.GetDlgItem(korvo::mainwindow::kIdcVolume)))
        connect(bar, &QSlider::valueChanged, this, [this] { OnStateShown(); });
}

StateBridge::~StateBridge() {
    m_dlg.OnStateShown(nullptr);
}

void StateBridge::OnStateShown() {
    const PlayerState now = ReadPlayerState(m_dlg);
    const QVariantMap changed = ChangedProperties(m_last, now);
    const bool seeked = m_seekAsked || (now.trackId == m_last.trackId && PositionJumped(now));
    m_seekAsked = false;
    m_last = now;
    m_sinceLast.restart();
    if (!changed.isEmpty()) {
        QDBusMessage signal =
            QDBusMessage::createSignal(m_path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                       QStringLiteral("PropertiesChanged"));
        signal << QString::fromLatin1(kPlayerInterface) << changed << QStringList();
        m_bus.send(signal);
    }
    if (seeked && m_adaptor != nullptr) emit m_adaptor->Seeked(now.positionUs);
}

// Where the time would be had it only played on since the last reading.
bool StateBridge::PositionJumped(const PlayerState& now) const {
    double expected = static_cast<double>(m_last.positionUs);
    if (m_last.status == QStringLiteral("Playing"))
        expected += static_cast<double>(m_sinceLast.elapsed()) * kMicrosecondsPerMs * m_last.rate;
    return std::abs(static_cast<double>(now.positionUs) - expected) > kJumpUs;
}

}  // namespace korvo::mpris
