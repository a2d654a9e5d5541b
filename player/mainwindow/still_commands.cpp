// Still pictures of the selected channels.
#include "player/mainwindow/korvo_media_player_dlg.h"

void CKorvoMediaPlayerDlg::OnSaveJpeg() {}

void CKorvoMediaPlayerDlg::OnSaveBmp() {}
