// Commands on the selected channels: still pictures, AVI export and
// rotation.
#include "player/mainwindow/korvo_media_player_dlg.h"

void CKorvoMediaPlayerDlg::OnSaveJpeg() {}

void CKorvoMediaPlayerDlg::OnSaveBmp() {}

void CKorvoMediaPlayerDlg::OnExportAvi() {}

void CKorvoMediaPlayerDlg::OnRotateRight() {}

void CKorvoMediaPlayerDlg::OnRotateLeft() {}
