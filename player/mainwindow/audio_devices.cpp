// The audio output devices: listed once at start, chosen from the "Audio
// Device" sub-menu.
#include <QAction>

#include "player/mainwindow/korvo_media_player_dlg.h"

void CKorvoMediaPlayerDlg::EnumerateAudioRenderers() {}

void CKorvoMediaPlayerDlg::OnAudioDevice(int) {}

void CKorvoMediaPlayerDlg::OnUpdateAudioDevice(QAction*, int) {}
