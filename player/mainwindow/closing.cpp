// Closing recordings and removing what splitting left on disk; the ways the
// window ends.
#include "player/mainwindow/korvo_media_player_dlg.h"

void CKorvoMediaPlayerDlg::CloseAllRecordings() {}

bool CKorvoMediaPlayerDlg::CloseFiles(bool) {
    return true;
}

void CKorvoMediaPlayerDlg::DeleteTempFolder(const std::string&) {}

void CKorvoMediaPlayerDlg::OnFileClose() {}

void CKorvoMediaPlayerDlg::OnFileCloseAll() {}

void CKorvoMediaPlayerDlg::OnFileExit() {
    CloseFiles(true);
    korvo::mainwindow::GdiplusShutdown(m_gdiplusToken);
    SweepTempRoot();
    OnCancel();
}

// The close box, the system menu, Alt+F4 and the start-up probe all end
// here: playback stops before anything is torn down.
void CKorvoMediaPlayerDlg::OnClose() {
    OnStop();
    OnFileExit();
}

void CKorvoMediaPlayerDlg::SweepTempRoot() {}
