// Transport controls and progress: Play, Pause, Stop, Replay, the seeking
// trackbar, the progress timer and the graphs' completion events.
#include "player/mainwindow/korvo_media_player_dlg.h"

void CKorvoMediaPlayerDlg::OnPlay() {}

void CKorvoMediaPlayerDlg::OnPause() {}

void CKorvoMediaPlayerDlg::OnStop() {}

void CKorvoMediaPlayerDlg::OnReplay() {}

void CKorvoMediaPlayerDlg::OnMute() {}

void CKorvoMediaPlayerDlg::OnHScroll(QSlider*) {}

void CKorvoMediaPlayerDlg::OnTimer(int) {}

long CKorvoMediaPlayerDlg::OnGraphNotify(long) {
    return 0;
}

void CKorvoMediaPlayerDlg::AttachChannel(CDXGraph*, int, int) {}

void CKorvoMediaPlayerDlg::DetachChannel(int) {}

void CKorvoMediaPlayerDlg::DetachSingleChannel() {}
