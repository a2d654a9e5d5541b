// Closing recordings and the ways the window ends. The open recording
// removes its split folder when it closes; what killed copies left behind
// is swept at the end.
#include <QCloseEvent>

#include "player/controls/xtip_combo_box.h"
#include "player/mainwindow/korvo_media_player_dlg.h"
#include "player/mainwindow/program_strings.h"
#include "player/recording/temp_folders.h"

using namespace korvo::mainwindow;

// A running export reads the files about to go: it stops first and removes
// its unfinished file.
void CKorvoMediaPlayerDlg::CloseAllRecordings() {
    AbortAviExport();
    m_session->CloseRecording();
}

bool CKorvoMediaPlayerDlg::CloseFiles(bool all) {
    AbortAviExport();
    if (all) {
        m_session->CloseAll();
        return true;
    }
    return m_session->CloseCurrentFile();
}

void CKorvoMediaPlayerDlg::OnFileClose() {
    const int closing = Files().Current();
    if (closing < 0) return;
    CloseFiles(false);
    m_fileCombo->removeItem(closing);
    m_fileCombo->setCurrentIndex(-1);
    setWindowTitle(QString::fromLatin1(kProductTitle));
    ShowSessionState();
}

void CKorvoMediaPlayerDlg::OnFileCloseAll() {
    m_fileCombo->clear();
    CloseFiles(true);
    setWindowTitle(QString::fromLatin1(kProductTitle));
    ShowSessionState();
}

void CKorvoMediaPlayerDlg::OnFileExit() {
    RememberWindowPlace();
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
