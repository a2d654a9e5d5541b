// Channel views: the four panes or one enlarged pane, the channel check
// boxes, the sound following its channel, and the layout on resize.
#include "player/mainwindow/korvo_media_player_dlg.h"

bool CKorvoMediaPlayerDlg::ShowQuad(int) {
    return false;
}

bool CKorvoMediaPlayerDlg::ShowSingle(int) {
    return false;
}

void CKorvoMediaPlayerDlg::OnCheckChannel(int) {}

void CKorvoMediaPlayerDlg::SeekCheckedChannels(int) {}

void CKorvoMediaPlayerDlg::LayoutChannels(Recording&, bool) {}

void CKorvoMediaPlayerDlg::AudioFollowChannel(Recording&, bool) {}

void CKorvoMediaPlayerDlg::AttachAudio() {}

void CKorvoMediaPlayerDlg::DetachAudio() {}

void CKorvoMediaPlayerDlg::OnSize(int, int, int) {}

void CKorvoMediaPlayerDlg::OnPlayList() {}
