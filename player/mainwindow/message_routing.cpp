// Where commands, menus, timers and keys of the window go.
#include <QAbstractButton>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QSlider>

#include "player/mainwindow/control_ids.h"
#include "player/mainwindow/file_menu.h"
#include "player/mainwindow/korvo_media_player_dlg.h"
#include "player/mainwindow/window_messages.h"

using namespace korvo::mainwindow;

void CKorvoMediaPlayerDlg::ConnectControls() {
    for (QAbstractButton* button : m_clientArea->findChildren<QAbstractButton*>()) {
        bool ok = false;
        const int id = button->objectName().toInt(&ok);
        if (ok) connect(button, &QAbstractButton::clicked, this, [this, id] { OnCommand(id); });
    }
    // Only the user's moves of the thumb seek, as scroll notifications do;
    // positions set by the program do not.
    for (QSlider* bar : m_clientArea->findChildren<QSlider*>()) {
        connect(bar, &QSlider::actionTriggered, this, [this, bar] { OnHScroll(bar); });
        connect(bar, &QSlider::sliderReleased, this, [this, bar] { OnHScroll(bar); });
    }
}

// The File pop-up serves as the window's menu bar, on a right click and on
// message 0x478. A chosen item of it or of its sub-menus reaches the File
// pop-up's signal once.
void CKorvoMediaPlayerDlg::ConnectMenu() {
    QMenu* file = GetSubMenu(m_menu, 0);
    if (!file) return;
    connect(file, &QMenu::triggered, this, [this](QAction* item) {
        if (const int id = CommandOf(item)) OnCommand(id);
    });
    QList<QMenu*> popups{file};
    for (QAction* item : file->actions())
        if (item->menu()) popups.append(item->menu());
    for (QMenu* popup : popups)
        connect(popup, &QMenu::aboutToShow, this, [this, popup] { OnInitMenuPopup(popup); });

    const int clientHeight = m_clientArea->height();
    m_menuBar->addMenu(file);
    m_menuBar->show();
    resize(width(), clientHeight + m_menuBar->sizeHint().height());
    LayOutFrame();
}

// Every command ends with the controls showing the session's state.
void CKorvoMediaPlayerDlg::OnCommand(int id) {
    // Opening a recording runs the event loop; commands wait until it ends.
    if (m_busy) return;
    DispatchCommand(id);
    ShowSessionState();
}

void CKorvoMediaPlayerDlg::DispatchCommand(int id) {
    if (id >= kCmdFileListFirst && id <= kCmdFileListLast) return OnFileListItem(id);
    if (id >= kCmdAudioDeviceFirst && id <= kCmdAudioDeviceLast) return OnAudioDevice(id);
    if (id >= kCmdRecentFileFirst && id <= kCmdRecentFileLast) return OnRecentFile(id);
    if (id == kCmdClearRecentFiles) return OnClearRecentFiles();
    switch (id) {
        case kCmdExit:
            return OnFileExit();
        case kCmdLoadFile:
            return OnFileLoad();
        case kCmdCloseFile:
            return OnFileClose();
        case kCmdCloseAllFiles:
            return OnFileCloseAll();
        case kIdcPlay:
            return OnPlay();
        case kIdcPause:
            return OnPause();
        case kIdcStop:
            return OnStop();
        case kIdcReplay:
            return OnReplay();
        case kIdcMute:
            return OnMute();
        case kCmdSaveBmp:
            return OnSaveBmp();
        case kCmdSaveJpeg:
            return OnSaveJpeg();
        case kCmdSnapshotAll:
            return OnSnapshotAllChannels();
        case kCmdExportAvi:
            return OnExportAvi();
        case kCmdExportRange:
            return OnExportRange();
        case kCmdNextActivity:
            return JumpToActivity(true);
        case kCmdPreviousActivity:
            return JumpToActivity(false);
        case kCmdExportView:
            return OnExportView();
        case kCmdExportEvidence:
            return OnExportEvidence();
        case kIdcLoad:
            return OnLoad();
        case ChannelBox(0):
        case ChannelBox(1):
        case ChannelBox(2):
        case ChannelBox(3):
            return OnCheckChannel(id - kIdcFirstChannelBox);
        case kIdcPlayList:
            return OnPlayList();
        case kIdcNext:
            return OnNext();
        case kIdcPrev:
            return OnPrev();
        case kIdcDelete:
            return OnDelete();
        case kIdcStart:
            return OnStart();
        case kIdcRotateRight:
            return OnRotateRight();
        case kIdcRotateLeft:
            return OnRotateLeft();
        default:
            return;
    }
}

// Before a pop-up opens, each command item's state is refreshed by its
// handler. Sub-menus refresh themselves when they open; items without a
// state handler keep their state.
void CKorvoMediaPlayerDlg::OnInitMenuPopup(QMenu* popup) {
    if (popup->title() == QStringLiteral("File List")) FillFileListMenu(popup);
    if (popup->title() == QLatin1String(kRecentFilesMenu)) FillRecentMenu(popup);
    const QList<QAction*> items = popup->actions();
    for (QAction* item : items) {
        if (item->isSeparator() || item->menu()) continue;
        if (const int id = CommandOf(item)) OnUpdateCommand(item, id);
    }
}

void CKorvoMediaPlayerDlg::OnUpdateCommand(QAction* item, int id) {
    if (id >= kCmdFileListFirst && id <= kCmdFileListLast) OnUpdateFileListItem(item, id);
    if (id >= kCmdAudioDeviceFirst && id <= kCmdAudioDeviceLast) OnUpdateAudioDevice(item, id);
}

// Escape never ends the window: it is swallowed before the dialog sees it.
// A double click on a quad pane (or the picture in it) enlarges that
// channel; another one returns to the four panes.
bool CKorvoMediaPlayerDlg::PreTranslateMessage(QObject* target, QEvent* event) {
    if (event->type() == QEvent::KeyPress)
        return static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
    if (event->type() == QEvent::MouseButtonDblClick && !m_busy) {
        for (auto* widget = qobject_cast<QWidget*>(target); widget; widget = widget->parentWidget()) {
            const int id = widget->objectName().toInt();
            const bool pane = id >= kIdcFirstQuadPane && id <= kIdcSinglePane;
            if (pane || widget == m_clientArea) {
                if (pane) ToggleEnlarged(id == kIdcSinglePane ? -1 : id - kIdcFirstQuadPane);
                return pane;
            }
        }
    }
    return false;
}

long CKorvoMediaPlayerDlg::OnPopupMenuRequest(const PopupMenuMessage& message) {
    QMenu* file = GetSubMenu(m_menu, 0);
    if (!file) return 0;
    const QPoint corner = m_clientArea->mapToGlobal(message.rect.topLeft());
    file->popup(corner + QPoint(-3, -7));
    return 0;
}

void CKorvoMediaPlayerDlg::OnContextMenu(const QPoint& globalPos) {
    if (QMenu* file = GetSubMenu(m_menu, 0)) file->popup(globalPos);
}

// Window timers by the window's own identifiers; setting one that runs
// restarts it.
void CKorvoMediaPlayerDlg::SetTimer(int id, int milliseconds) {
    KillTimer(id);
    m_timers[id] = startTimer(milliseconds);
}

void CKorvoMediaPlayerDlg::KillTimer(int id) {
    auto it = m_timers.find(id);
    if (it == m_timers.end()) return;
    killTimer(it->second);
    m_timers.erase(it);
}

void CKorvoMediaPlayerDlg::OnCancel() {
    done(QDialog::Rejected);
}
