// Commands from outside the window: the desktop's media keys and player
// controls. Each takes the path of the window's own button or key, so the
// controls show what happened and the state watchers hear of it.
#include <QSlider>
#include <cmath>

#include "player/mainwindow/control_ids.h"
#include "player/mainwindow/file_menu.h"
#include "player/mainwindow/korvo_media_player_dlg.h"

using namespace korvo::mainwindow;

void CKorvoMediaPlayerDlg::Remote(RemoteCommand command) {
    switch (command) {
        case RemoteCommand::Play:
            return OnCommand(kIdcPlay);
        case RemoteCommand::Pause:
            return OnCommand(kIdcPause);
        case RemoteCommand::Stop:
            return OnCommand(kIdcStop);
        case RemoteCommand::Next:
            return OnCommand(kIdcNext);
        case RemoteCommand::Previous:
            return OnCommand(kIdcPrev);
        case RemoteCommand::Exit:
            // While a recording opens, commands wait; a close is kept for
            // when the open has unwound, and ends through the same Exit.
            if (m_busy) {
                close();
                return;
            }
            return OnCommand(kCmdExit);
        case RemoteCommand::PlayPause:
            if (m_busy) return;
            OnPlayPauseKey();
            return ShowSessionState();
    }
}

bool CKorvoMediaPlayerDlg::RemoteSeek(double seconds) {
    if (m_busy) return false;
    const bool moved = m_session->SeekAlong(seconds);
    ShowSessionState();
    return moved;
}

void CKorvoMediaPlayerDlg::RemoteVolume(double share) {
    auto* bar = qobject_cast<QSlider*>(GetDlgItem(kIdcVolume));
    if (bar == nullptr || std::isnan(share)) return;
    const double travel = bar->maximum() - bar->minimum();
    const double clamped = std::fmin(std::fmax(share, 0.0), 1.0);
    bar->setValue(bar->minimum() + static_cast<int>(std::lround(clamped * travel)));
    OnHScroll(bar);
}

void CKorvoMediaPlayerDlg::RemoteSpeed(int index) {
    if (m_busy) return;
    SetSpeedIndex(index);
    ShowSessionState();
}
