// Quarter turns of the selected channels' pictures (Right 1043, Left 1047,
// keys r and Shift+R).
#include "player/mainwindow/korvo_media_player_dlg.h"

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
    if (m_currentFile == -1 || m_busy) return;
    int checked = 0;
    for (int i = 0; i < 4; ++i) checked += IsChecked(1021 + i) ? 1 : 0;
    bool lastWasRunning = false;
    m_busy = true;
    for (int i = 0; i < 4; ++i) {
        ChannelGraph* graph = IsChecked(1021 + i) ? m_slotGraph[SlotOf(i)] : nullptr;
        if (graph == nullptr) continue;
        lastWasRunning = graph->IsRunning();
        if (right) graph->RotateRight();
        else graph->RotateLeft();
        UpdateData(false);
        // A channel enlarged by a double click keeps its large pane.
        const bool large = checked == 1 || m_enlarged == i;
        graph->FitVideoToPane(GetDlgItem(large ? 1008 : 1004 + i));
    }
    EndBusy();
    if (lastWasRunning) OnPlay();
    else OnPause();
}
