// Closing recordings and removing what splitting left on disk; the ways the
// window ends.
#include <QCloseEvent>

#include "player/controls/xtip_combo_box.h"
#include "player/mainwindow/korvo_media_player_dlg.h"
#include "player/mainwindow/program_strings.h"
#include "player/recording/temp_folders.h"

using namespace korvo::mainwindow;

// Takes the recording's graphs out of the display slots and the sound out of
// the transport, then tears every graph down. Graphs go before their files.
void CKorvoMediaPlayerDlg::TearDownRecording(Recording& recording) {
    ForgetTimeline();
    for (std::size_t n = 0; n < recording.graphs.size(); ++n) {
        if (recording.graphs[n]) DetachChannel(static_cast<int>(n));
    }
    if (recording.audioGraph) DetachAudio();
    recording.TearDown();
}

// A running export reads the files about to go: it stops first and removes
// its unfinished file.
void CKorvoMediaPlayerDlg::CloseAllRecordings() {
    AbortAviExport();
    while (!m_recordings.empty()) {
        TearDownRecording(*m_recordings.front());
        m_recordings.erase(m_recordings.begin());
    }
    while (!m_tempFolders.empty()) {
        if (!m_tempFolders.front().empty()) DeleteTempFolder(m_tempFolders.front());
        m_tempFolders.erase(m_tempFolders.begin());
    }
    for (auto& entry : m_fileList) entry->slot = -1;
}

bool CKorvoMediaPlayerDlg::CloseFiles(bool all) {
    AbortAviExport();
    Recording* current = CurrentRecording();
    if (all) {
        m_fileList.clear();
        m_runningMask = 0;
        CloseAllRecordings();
        return true;
    }
    if (m_currentFile < 0 || m_currentFile >= static_cast<int>(m_fileList.size())) return false;
    if (current != nullptr) {
        const int slot = m_fileList[m_currentFile]->slot;
        TearDownRecording(*current);
        m_recordings.erase(m_recordings.begin() + slot);
        if (!m_tempFolders[slot].empty()) DeleteTempFolder(m_tempFolders[slot]);
        m_tempFolders.erase(m_tempFolders.begin() + slot);
    }
    m_fileList.erase(m_fileList.begin() + m_currentFile);
    return true;
}

// Only folders that splits made inside the temporary root are ever removed.
void CKorvoMediaPlayerDlg::DeleteTempFolder(const std::string& folder) {
    korvo::recording::DeleteSplitFolder(folder);
}

void CKorvoMediaPlayerDlg::OnFileClose() {
    if (m_currentFile < 0) return;
    const int closing = m_currentFile;
    CloseFiles(false);
    m_fileCombo->removeItem(closing);
    m_currentFile = -1;
    m_fileCount = static_cast<int>(m_fileList.size());
    m_fileNumber = 0;
    m_fileCombo->setCurrentIndex(-1);
    setWindowTitle(QString::fromLatin1(kProductTitle));
    UpdateData(false);
}

void CKorvoMediaPlayerDlg::OnFileCloseAll() {
    m_fileCombo->clear();
    CloseFiles(true);
    m_currentFile = -1;
    setWindowTitle(QString::fromLatin1(kProductTitle));
    m_fileCount = 0;
    m_fileNumber = 0;
    UpdateData(false);
}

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

void CKorvoMediaPlayerDlg::SweepTempRoot() {
    korvo::recording::SweepTempRoot();
}
