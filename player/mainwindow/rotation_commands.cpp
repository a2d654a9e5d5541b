// Quarter turns of the selected channels' pictures (Right 1043, Left 1047,
// keys r and Shift+R).
#include "player/mainwindow/control_ids.h"
#include "player/mainwindow/korvo_media_player_dlg.h"

using namespace korvo::mainwindow;

void CKorvoMediaPlayerDlg::OnRotateRight() {
    RotateCheckedChannels(true);
}

void CKorvoMediaPlayerDlg::OnRotateLeft() {
    RotateCheckedChannels(false);
}

// Turning rebuilds each graph's renderer end and waits for its new picture
// while the event loop runs, so the window counts as busy meanwhile: no
// other command, timer or graph event may touch the graphs.
void CKorvoMediaPlayerDlg::RotateCheckedChannels(bool right) {
    if (!m_session->HasCurrentFile() || m_busy) return;
    const int checked = Shown().CheckedCount();
    bool lastWasRunning = false;
    m_busy = true;
    Shown().ForEachShown([&](int channel, ChannelGraph& graph) {
        lastWasRunning = graph.IsRunning();
        if (right) graph.RotateRight();
        else graph.RotateLeft();
        ShowSessionState();
        // A channel enlarged by a double click keeps its large pane.
        const bool large = checked == 1 || m_enlarged == channel;
        graph.FitVideoToPane(PaneOf(channel, large));
    });
    EndBusy();
    if (lastWasRunning) OnPlay();
    else OnPause();
}
