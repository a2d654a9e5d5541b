// The file list: moving between entries, removing them, and the messages
// through which other windows of the process edit it.
#include <QAction>

#include "player/mainwindow/korvo_media_player_dlg.h"

void CKorvoMediaPlayerDlg::OnNext() {}

void CKorvoMediaPlayerDlg::OnPrev() {}

void CKorvoMediaPlayerDlg::OnStart() {}

void CKorvoMediaPlayerDlg::OnDelete() {}

void CKorvoMediaPlayerDlg::OpenFileEntry(int) {}

void CKorvoMediaPlayerDlg::RemoveFileEntry(int) {}

void CKorvoMediaPlayerDlg::AppendFileEntry(const std::string&) {}

long CKorvoMediaPlayerDlg::OnAppendFileMessage(const std::string&) {
    return 0;
}

long CKorvoMediaPlayerDlg::OnRemoveFileMessage(long) {
    return 0;
}

long CKorvoMediaPlayerDlg::OnOpenFileMessage(long) {
    return 0;
}

void CKorvoMediaPlayerDlg::OnFileListItem(int) {}

void CKorvoMediaPlayerDlg::OnUpdateFileListItem(QAction*, int) {}
