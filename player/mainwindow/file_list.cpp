// The file list: moving between entries, removing them, and the messages
// through which other windows of the process edit it.
#include <QAction>
#include <QMenu>

#include "player/controls/xtip_combo_box.h"
#include "player/mainwindow/file_menu.h"
#include "player/mainwindow/korvo_media_player_dlg.h"
#include "player/mainwindow/program_strings.h"

using namespace korvo::mainwindow;

namespace {

constexpr int kReenableTimer = 2;
constexpr int kReenableMs = 100;

}  // namespace

void CKorvoMediaPlayerDlg::OnNext() {
    const int count = static_cast<int>(m_fileList.size());
    if (count == 0 || m_currentFile >= count - 1) return;
    EnableControl(1026, false);
    UpdateData(false);
    CloseAllRecordings();
    const int next = m_currentFile + 1;
    m_fileList[next]->slot = static_cast<int>(m_recordings.size());
    OpenRecording(m_fileList[next]->path, next);
    m_fileNumber = m_currentFile + 1;
    SetTimer(kReenableTimer, kReenableMs);
    UpdateData(false);
}

void CKorvoMediaPlayerDlg::OnPrev() {
    if (m_fileList.empty() || m_currentFile < 1) return;
    EnableControl(1030, false);
    UpdateData(false);
    CloseAllRecordings();
    const int previous = m_currentFile - 1;
    m_fileList[previous]->slot = static_cast<int>(m_recordings.size());
    OpenRecording(m_fileList[previous]->path, previous);
    m_fileNumber = m_currentFile + 1;
    SetTimer(kReenableTimer, kReenableMs);
    UpdateData(false);
}

void CKorvoMediaPlayerDlg::OnStart() {
    const int selected = m_fileCombo->currentIndex();
    if (selected < 0) return;
    OpenFileEntry(selected);
    m_fileNumber = m_currentFile + 1;
    UpdateData(false);
}

void CKorvoMediaPlayerDlg::OpenFileEntry(int index) {
    if (index < 0 || index >= static_cast<int>(m_fileList.size())) return;
    CloseAllRecordings();
    m_fileList[index]->slot = static_cast<int>(m_recordings.size());
    OpenRecording(m_fileList[index]->path, index);
}

void CKorvoMediaPlayerDlg::RemoveFileEntry(int index) {
    if (index < 0 || index >= static_cast<int>(m_fileList.size())) return;
    const int slot = m_fileList[index]->slot;
    if (slot != -1) {
        for (auto& entry : m_fileList)
            if (entry->slot > slot) --entry->slot;
    }
    const bool open = slot >= 0 && slot < static_cast<int>(m_recordings.size());
    if (index == m_currentFile) {
        if (open) TearDownRecording(*m_recordings[slot]);
        m_currentFile = -1;
    } else if (m_currentFile > index) {
        --m_currentFile;
    }
    if (open) {
        m_recordings.erase(m_recordings.begin() + slot);
        if (!m_tempFolders[slot].empty()) DeleteTempFolder(m_tempFolders[slot]);
        m_tempFolders.erase(m_tempFolders.begin() + slot);
    }
    m_fileList.erase(m_fileList.begin() + index);
}

void CKorvoMediaPlayerDlg::OnDelete() {
    const int selected = m_fileCombo->currentIndex();
    if (selected < 0 || selected >= static_cast<int>(m_fileList.size())) return;
    m_fileCombo->removeItem(selected);
    if (m_fileList.size() == 1) m_fileCombo->clear();
    RemoveFileEntry(selected);
    m_fileCount = static_cast<int>(m_fileList.size());
    m_fileNumber = m_currentFile + 1;
    m_fileCombo->setCurrentIndex(m_currentFile);
    if (m_currentFile == -1) setWindowTitle(QString::fromLatin1(kProductTitle));
    UpdateData(false);
}

void CKorvoMediaPlayerDlg::AppendFileEntry(const std::string& path) {
    m_fileList.push_back(std::make_unique<FileEntry>(FileEntry{-1, path}));
    m_fileCount = static_cast<int>(m_fileList.size());
    m_fileCombo->addItem(QString::fromStdString(path));
    m_fileCombo->setCurrentIndex(m_fileCombo->count() - 1);
    m_fileNumber = m_fileCombo->count();
}

long CKorvoMediaPlayerDlg::OnAppendFileMessage(const std::string& path) {
    AppendFileEntry(path);
    return 0;
}

// The entry goes as Del takes the selected one, so that the combo box, the
// numbers and the caption keep showing the list as it is.
long CKorvoMediaPlayerDlg::OnRemoveFileMessage(long index) {
    if (index < 0 || index >= static_cast<long>(m_fileList.size())) return 0;
    m_fileCombo->setCurrentIndex(static_cast<int>(index));
    OnDelete();
    return 0;
}

long CKorvoMediaPlayerDlg::OnOpenFileMessage(long index) {
    if (index < 0 || index >= static_cast<long>(m_fileList.size())) return 0;
    OpenFileEntry(static_cast<int>(index));
    return 0;
}

// Choosing an entry of the "File List" sub-menu opens that entry, as Start
// does for the combo box's selection.
void CKorvoMediaPlayerDlg::OnFileListItem(int id) {
    const int index = id - kCmdFileListFirst;
    if (index < 0 || index >= static_cast<int>(m_fileList.size())) return;
    m_fileCombo->setCurrentIndex(index);
    OpenFileEntry(index);
    m_fileNumber = m_currentFile + 1;
    UpdateData(false);
}

void CKorvoMediaPlayerDlg::OnUpdateFileListItem(QAction* item, int id) {
    item->setCheckable(true);
    item->setChecked(id - kCmdFileListFirst == m_currentFile);
}

// The sub-menu lists the first entries of the file list, one item each.
void CKorvoMediaPlayerDlg::FillFileListMenu(QMenu* menu) {
    menu->clear();
    const int shown =
        std::min<int>(static_cast<int>(m_fileList.size()), kCmdFileListLast - kCmdFileListFirst + 1);
    for (int i = 0; i < shown; ++i) {
        QAction* item = menu->addAction(QString::fromStdString(m_fileList[i]->path));
        item->setData(kCmdFileListFirst + i);
    }
    if (shown == 0) menu->addAction(QString())->setEnabled(false);
}
