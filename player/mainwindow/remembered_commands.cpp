// What the window remembers between runs (player_settings.h): read once at
// start, written whenever one of its values changes and, for the window's
// place, when the window ends. The "Recent Files" sub-menu's commands.
#include <QFileInfo>
#include <QPushButton>
#include <QSlider>

#include "player/mainwindow/control_ids.h"
#include "player/mainwindow/file_menu.h"
#include "player/mainwindow/korvo_media_player_dlg.h"
#include "player/mainwindow/recent_files_menu.h"
#include "player/mainwindow/resource_images.h"
#include "player/mainwindow/volume_scale.h"
#include "player/mainwindow/window_place.h"

using namespace korvo::mainwindow;

// What failed its checks is gone from the file from now on.
void CKorvoMediaPlayerDlg::RestoreSettings() {
    m_settings = ReadPlayerSettings(PlayerSettingsPath());
    ApplyWindowPlace(*this, m_settings);
    SaveSettings();
    static_cast<QSlider*>(GetDlgItem(kIdcVolume))->setValue(m_settings.volumePosition);
    if (m_settings.muted)
        static_cast<QPushButton*>(GetDlgItem(kIdcMute))->setIcon(LoadIconResource(kIconMuted));
}

void CKorvoMediaPlayerDlg::SaveSettings() {
    WritePlayerSettings(m_settings, PlayerSettingsPath());
}

void CKorvoMediaPlayerDlg::RememberWindowPlace() {
    TakeWindowPlace(*this, m_settings);
    SaveSettings();
}

void CKorvoMediaPlayerDlg::RememberOpened(const std::string& path) {
    const QString absolute = QFileInfo(QString::fromStdString(path)).absoluteFilePath();
    m_settings.recent = WithRecentFile(m_settings.recent, absolute);
    SaveSettings();
}

void CKorvoMediaPlayerDlg::RememberFolderOf(const std::string& path) {
    m_settings.lastFolder = QFileInfo(QString::fromStdString(path)).absolutePath();
    SaveSettings();
}

void CKorvoMediaPlayerDlg::RememberSound(int volumePosition, bool muted) {
    m_settings.volumePosition = volumePosition;
    m_settings.muted = muted;
    SaveSettings();
}

// A newly opened recording's sound starts at the remembered volume and mute.
void CKorvoMediaPlayerDlg::ApplyRememberedSound() {
    m_session->SetVolume(VolumeLevelAt(m_settings.volumePosition, kVolumeTravel));
    bool muted = false;
    if (m_settings.muted) m_session->ToggleMute(muted);
}

void CKorvoMediaPlayerDlg::FillRecentMenu(QMenu* menu) {
    FillRecentFilesMenu(menu, m_settings.recent);
}

// An entry opens as if its file were dropped on the window.
void CKorvoMediaPlayerDlg::OnRecentFile(int id) {
    const int k = id - kCmdRecentFileFirst;
    if (k < 0 || k >= m_settings.recent.size()) return;
    const std::string path = m_settings.recent[k].toStdString();
    if (!QFileInfo(m_settings.recent[k]).isFile()) return;
    OnDropFiles({path});
}

void CKorvoMediaPlayerDlg::OnClearRecentFiles() {
    m_settings.recent.clear();
    SaveSettings();
}
