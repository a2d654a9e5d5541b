// Tells the bus what changed in the window: each time the window has shown
// its state (after every command, button, key or call from the bus, and on
// each progress tick) and each time its volume slider moves, the player's
// state is read anew and the properties that differ from the last reading
// go out in one PropertiesChanged. A seek asked over the bus, and a jump of
// the time that playing does not explain, go out as Seeked. UI thread only.
#pragma once

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QObject>

#include "player/mpris/player_state.h"

class CKorvoMediaPlayerDlg;

namespace korvo::mpris {

class PlayerAdaptor;

class StateBridge : public QObject {
  public:
    StateBridge(CKorvoMediaPlayerDlg& dlg, QDBusConnection bus, QString objectPath);
    ~StateBridge() override;

    // The adaptor that sends Seeked; set once both exist.
    void SetAdaptor(PlayerAdaptor* adaptor) { m_adaptor = adaptor; }
    // The next state shown follows a seek asked over the bus.
    void ExpectSeek() { m_seekAsked = true; }

  private:
    void OnStateShown();
    bool PositionJumped(const PlayerState& now) const;

    CKorvoMediaPlayerDlg& m_dlg;
    QDBusConnection m_bus;
    QString m_path;
    PlayerAdaptor* m_adaptor = nullptr;
    PlayerState m_last;
    QElapsedTimer m_sinceLast;
    bool m_seekAsked = false;
};

}  // namespace korvo::mpris
