// Loading recordings: the file dialog, dropped files, opening and splitting
// one entry of the file list.
#include "player/mainwindow/korvo_media_player_dlg.h"

void CKorvoMediaPlayerDlg::OnLoad() {}

void CKorvoMediaPlayerDlg::OnFileLoad() {}

void CKorvoMediaPlayerDlg::OnDropFiles(const std::vector<std::string>&) {}

void CKorvoMediaPlayerDlg::OpenRecording(const std::string&, int) {}

std::string CKorvoMediaPlayerDlg::SplitRecording(const std::string& path) {
    return path;
}
