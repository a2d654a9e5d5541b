// Loading recordings: the file dialog, dropped files, opening and splitting
// one entry of the file list.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProgressDialog>

#include "platform/message_box.h"
#include "player/controls/xtip_combo_box.h"
#include "player/mainwindow/file_chooser.h"
#include "player/mainwindow/korvo_media_player_dlg.h"
#include "player/mainwindow/program_strings.h"
#include "player/recording/recording_check.h"
#include "player/recording/split_runner.h"

using namespace korvo::mainwindow;
using korvo::recording::SplitOutcome;
using korvo::recording::SplitRunner;

namespace {

// A split that ends sooner shows no progress window at all.
constexpr qint64 kProgressDelayMs = 500;

void Tell(const std::string& text) {
    korvo::platform::ShowMessage(text, kProgramName);
}

}  // namespace

void CKorvoMediaPlayerDlg::OnLoad() {
    OnFileLoad();
    m_fileNumber = m_currentFile + 1;
    m_fileCount = static_cast<int>(m_fileList.size());
    UpdateData(false);
}

void CKorvoMediaPlayerDlg::OnFileLoad() {
    const std::vector<std::string> paths = CurrentFileChooser()(this);
    if (paths.empty()) return;
    CloseAllRecordings();
    RebuildFileList(paths);
}

void CKorvoMediaPlayerDlg::OnDropFiles(const std::vector<std::string>& paths) {
    if (paths.empty()) return;
    CloseAllRecordings();
    RebuildFileList(paths);
}

void CKorvoMediaPlayerDlg::OpenAtStart(std::vector<std::string> paths) {
    m_startFiles.clear();
    for (const std::string& path : paths) {
        m_startFiles.push_back(QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString());
    }
}

// The chosen or dropped files become the list and the combo box; the first
// one is opened.
void CKorvoMediaPlayerDlg::RebuildFileList(const std::vector<std::string>& paths) {
    m_fileList.clear();
    m_totalTime = 0.0f;
    m_fileCombo->clear();
    m_currentFile = -1;
    for (const std::string& path : paths) {
        m_fileList.push_back(std::make_unique<FileEntry>(FileEntry{-1, path}));
        m_fileCombo->addItem(QString::fromStdString(path));
        m_fileCombo->setCurrentIndex(m_fileCombo->count() - 1);
    }
    m_fileCount = static_cast<int>(m_fileList.size());
    EnableControl(1030, false);
    EnableControl(1026, m_fileList.size() > 1);
    m_fileList[0]->slot = static_cast<int>(m_recordings.size());
    OpenRecording(m_fileList[0]->path, 0);
    m_fileNumber = m_currentFile + 1;
    m_fileCount = static_cast<int>(m_fileList.size());
    UpdateData(false);
}

void CKorvoMediaPlayerDlg::OpenRecording(const std::string& path, int index) {
    auto giveUp = [this, index] {
        if (index >= 0 && index < static_cast<int>(m_fileList.size()))
            m_fileList[index]->slot = -1;
    };
    m_channelMask = 0;
    m_audioChannel = -1;
    for (int id = 1021; id <= 1024; ++id) {
        SetChecked(id, false);
        EnableControl(id, false);
    }
    SetChecked(1025, false);

    const korvo::recording::FileCheck check = korvo::recording::CheckRecordingFile(path);
    m_audioChannel = check.audioChannel;
    if (!check.ok) {
        Tell(check.message);
        return giveUp();
    }

    m_busy = true;
    const std::string result = SplitRecording(path);
    if (result.empty()) {
        EndBusy();
        return giveUp();
    }
    auto recording = std::make_unique<Recording>(m_graphFactory, this);
    Recording& opened = *recording;
    m_recordings.push_back(std::move(recording));
    const bool split = result != path;
    Recording::Built built;
    if (split) {
        opened.activity = std::move(m_splitActivity);
        built = opened.LoadChannelFolder(result, m_audioChannel);
    } else {
        m_tempFolders.push_back(m_failedSplitFolder);
        m_failedSplitFolder.clear();
        built = opened.LoadOwnFile(path);
    }
    m_channelMask = built.mask;
    WaitForGraphs();

    m_currentFile = index;
    m_fileCombo->setCurrentIndex(index);
    opened.channelMask = m_channelMask;
    const int slot = m_fileList[index]->slot;
    // One picture fills the large pane; a recording with more channels
    // always gets the four panes (the large pane can show only one).
    opened.singleView = built.videoGraphs == 1 && (split || built.fullSizeSum == 1);
    if (opened.singleView) ShowSingle(slot);
    else ShowQuad(slot);
    setWindowTitle(QString::fromStdString(m_fileList[index]->path));
    OnPlay();
    EndBusy();
}

// A close asked for while the recording opened comes now.
void CKorvoMediaPlayerDlg::EndBusy() {
    m_busy = false;
    if (m_closeWhenIdle) QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

std::string CKorvoMediaPlayerDlg::SplitRecording(const std::string& path) {
    SplitRunner runner;
    m_splitter = &runner;
    QElapsedTimer since;
    since.start();
    connect(&runner, &SplitRunner::progress, this, [this, &since](quint64 done, quint64 total) {
        if (since.elapsed() >= kProgressDelayMs) ShowSplitProgress(done, total);
    });
    const SplitOutcome outcome = runner.Run(path);
    m_splitter = nullptr;
    delete m_splitProgress;
    m_splitProgress = nullptr;

    for (const std::string& message : outcome.messages) Tell(message);
    switch (outcome.kind) {
        case SplitOutcome::Kind::Split:
            m_tempFolders.push_back(outcome.folder);
            m_splitActivity = outcome.activity;
            return outcome.folder;
        case SplitOutcome::Kind::Cancelled:
        case SplitOutcome::Kind::Refused:
            return "";
        case SplitOutcome::Kind::OwnFile:
        default:
            // A failed split's partial files go when the recording closes.
            m_failedSplitFolder = outcome.folder;
            return path;
    }
}

void CKorvoMediaPlayerDlg::ShowSplitProgress(quint64 done, quint64 total) {
    if (m_splitProgress == nullptr) {
        m_splitProgress = new QProgressDialog(this);
        m_splitProgress->setWindowTitle(QString::fromLatin1(kProgramName));
        m_splitProgress->setWindowModality(Qt::WindowModal);
        m_splitProgress->setMinimumDuration(0);
        m_splitProgress->setAutoClose(false);
        m_splitProgress->setAutoReset(false);
        connect(m_splitProgress, &QProgressDialog::canceled, this, [this] {
            if (m_splitter) m_splitter->Cancel();
        });
        m_splitProgress->show();
    }
    const int scale = total > 0 ? 1000 : 0;
    m_splitProgress->setRange(0, scale);
    m_splitProgress->setValue(total > 0 ? static_cast<int>(done * 1000 / total) : 0);
    m_splitProgress->setLabelText(
        QStringLiteral("Splitting the recording: %1 of %2 packets").arg(done).arg(total));
}

// The graphs are built with their first picture ready; what is left is to
// let the window paint before the pictures are placed.
void CKorvoMediaPlayerDlg::WaitForGraphs() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
