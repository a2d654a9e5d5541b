// The player on the session bus as org.mpris.MediaPlayer2.KorvoMediaPlayer,
// object /org/mpris/MediaPlayer2, for the desktop's media keys, sound menu
// and remotes. Only the first copy of the program publishes it (later
// copies hand their files over and end before).
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <memory>

#include "player/mpris/player_adaptor.h"

class CKorvoMediaPlayerDlg;

namespace korvo::mpris {

class StateBridge;

inline constexpr const char* kServiceName = "org.mpris.MediaPlayer2.KorvoMediaPlayer";
inline constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";

class MprisService : public QObject {
  public:
    MprisService(CKorvoMediaPlayerDlg& dlg, QDBusConnection bus, OpenFiles open);
    ~MprisService() override;

  private:
    QDBusConnection m_bus;
    std::unique_ptr<StateBridge> m_bridge;
};

// Publishes the window's controls on the session bus. Null, silently, when
// there is no session bus or the name is taken: the player runs on without.
// `dlg`'s controls must exist; the service must go before `dlg`.
std::unique_ptr<MprisService> Publish(CKorvoMediaPlayerDlg& dlg, OpenFiles open);

}  // namespace korvo::mpris
