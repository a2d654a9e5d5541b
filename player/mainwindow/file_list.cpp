// The file list: moving between entries, removing them, and the messages
// through which other windows of the process edit it.
#include <QAction>
#include <QMenu>

#include "player/controls/xtip_combo_box.h"
#include "player/mainwindow/control_ids.h"
#include "player/mainwindow/file_menu.h"
#include "player/mainwindow/korvo_media_player_dlg.h"
#include "player/mainwindow/program_strings.h"

using namespace korvo::mainwindow;

namespace {

constexpr int kReenableTimer = 2;
constexpr int kReenableMs = 100;

}  // namespace

void CKorvoMediaPlayerDlg::OnNext() {
    const int count = Files().Count();
    if (count == 0 || Files().Current() >= count - 1) return;
    EnableControl(kIdcNext, false);
    ShowSessionState();
    OpenFileEntry(Files().Current() + 1);
    SetTimer(kReenableTimer, kReenableMs);
    ShowSessionState();
}

void CKorvoMediaPlayerDlg::OnPrev() {
    if (Files().Empty() || Files().Current() < 1) return;
    EnableControl(kIdcPrev, false);
    ShowSessionState();
    OpenFileEntry(Files().Current() - 1);
    SetTimer(kReenableTimer, kReenableMs);
    ShowSessionState();
}

void CKorvoMediaPlayerDlg::OnStart() {
    const int selected = m_fileCombo->currentIndex();
    if (selected < 0) return;
    OpenFileEntry(selected);
    ShowSessionState();
}

void CKorvoMediaPlayerDlg::OpenFileEntry(int index) {
    if (!Files().Has(index)) return;
    CloseAllRecordings();
    OpenRecording(index);
}

void CKorvoMediaPlayerDlg::OnDelete() {
    const int selected = m_fileCombo->currentIndex();
    if (!Files().Has(selected)) return;
    m_fileCombo->removeItem(selected);
    if (Files().Count() == 1) m_fileCombo->clear();
    m_session->RemoveEntry(selected);
    m_fileCombo->setCurrentIndex(Files().Current());
    if (!m_session->HasCurrentFile()) setWindowTitle(QString::fromLatin1(kProductTitle));
    ShowSessionState();
}

void CKorvoMediaPlayerDlg::AppendFileEntry(const std::string& path) {
    Files().Append(path);
    m_fileCombo->addItem(QString::fromStdString(path));
    m_fileCombo->setCurrentIndex(m_fileCombo->count() - 1);
}

long CKorvoMediaPlayerDlg::OnAppendFileMessage(const std::string& path) {
    AppendFileEntry(path);
    return 0;
}

// The entry goes as Del takes the selected one, so that the combo box, the
// numbers and the caption keep showing the list as it is.
long CKorvoMediaPlayerDlg::OnRemoveFileMessage(long index) {
    if (index < 0 || index >= Files().Count()) return 0;
    m_fileCombo->setCurrentIndex(static_cast<int>(index));
    OnDelete();
    return 0;
}

long CKorvoMediaPlayerDlg::OnOpenFileMessage(long index) {
    if (index < 0 || index >= Files().Count()) return 0;
    OpenFileEntry(static_cast<int>(index));
    return 0;
}

void CKorvoMediaPlayerDlg::OpenWhenIdle(long index) {
    if (m_busy) {
        m_openWhenIdle = index;
        return;
    }
    OnOpenFileMessage(index);
}

// Choosing an entry of the "File List" sub-menu opens that entry, as Start
// does for the combo box's selection.
void CKorvoMediaPlayerDlg::OnFileListItem(int id) {
    const int index = id - kCmdFileListFirst;
    if (!Files().Has(index)) return;
    m_fileCombo->setCurrentIndex(index);
    OpenFileEntry(index);
    ShowSessionState();
}

void CKorvoMediaPlayerDlg::OnUpdateFileListItem(QAction* item, int id) {
    item->setCheckable(true);
    item->setChecked(id - kCmdFileListFirst == Files().Current());
}

// The sub-menu lists the first entries of the file list, one item each.
void CKorvoMediaPlayerDlg::FillFileListMenu(QMenu* menu) {
    menu->clear();
    const int shown = std::min<int>(Files().Count(), kCmdFileListLast - kCmdFileListFirst + 1);
    for (int i = 0; i < shown; ++i) {
        QAction* item = menu->addAction(QString::fromStdString(Files().At(i).path));
        item->setData(kCmdFileListFirst + i);
    }
    if (shown == 0) menu->addAction(QString())->setEnabled(false);
}
