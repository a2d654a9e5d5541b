// Export of the selected channels to AVI files, one channel after another.
#include "player/mainwindow/korvo_media_player_dlg.h"

void CKorvoMediaPlayerDlg::OnExportAvi() {}

// Events of the export's graph (tag 123) arrive here before the channels'.
void CKorvoMediaPlayerDlg::OnAviGraphNotify() {}
