// Quarter turns of the selected channels' pictures.
#include "player/mainwindow/korvo_media_player_dlg.h"

void CKorvoMediaPlayerDlg::OnRotateRight() {}

void CKorvoMediaPlayerDlg::OnRotateLeft() {}
