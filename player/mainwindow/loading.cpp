// Loading recordings: the file dialog, dropped files, and opening one entry
// of the file list through the session, with a progress window while the
// split takes long.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProgressDialog>
#include <utility>

#include "platform/message_box.h"
#include "player/controls/xtip_combo_box.h"
#include "player/mainwindow/control_ids.h"
#include "player/mainwindow/file_chooser.h"
#include "player/mainwindow/korvo_media_player_dlg.h"
#include "player/mainwindow/program_strings.h"

using namespace korvo::mainwindow;

namespace {

// A split that ends sooner shows no progress window at all.
constexpr qint64 kProgressDelayMs = 500;

// "This recording ends early: 152 of 410 packets are there. Play the 8.2 s
// that can be played?"; a header that was never finished gives no count.
std::string SalvageQuestion(const korvo::recording::SalvageFacts& found) {
    const QString there =
        found.declaredPackets != 0
            ? QStringLiteral("%1 of %2 packets are there")
                  .arg(found.packets)
                  .arg(found.declaredPackets)
            : QStringLiteral("its header was never finished; %1 packets are there")
                  .arg(found.packets);
    return QStringLiteral("This recording ends early: %1. Play the %2 s that can be played?")
        .arg(there)
        .arg(found.seconds, 0, 'f', 1)
        .toStdString();
}

}  // namespace

void CKorvoMediaPlayerDlg::OnLoad() {
    OnFileLoad();
    ShowSessionState();
}

void CKorvoMediaPlayerDlg::OnFileLoad() {
    const std::vector<std::string> paths = CurrentFileChooser()(this);
    if (paths.empty()) return;
    RememberFolderOf(paths.front());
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
    Files().Rebuild(paths);
    Shown().SetTotalTime(0.0f);
    m_fileCombo->clear();
    for (const std::string& path : paths) {
        m_fileCombo->addItem(QString::fromStdString(path));
        m_fileCombo->setCurrentIndex(m_fileCombo->count() - 1);
    }
    EnableControl(kIdcPrev, false);
    EnableControl(kIdcNext, Files().Count() > 1);
    OpenRecording(0);
    ShowSessionState();
}

// The session checks, splits and builds; the window shows the progress,
// then places the pictures and starts them.
void CKorvoMediaPlayerDlg::OpenRecording(int index) {
    m_busy = true;
    QElapsedTimer since;
    since.start();
    const bool opened = m_session->Open(index, [this, &since](unsigned long long done,
                                                              unsigned long long total) {
        if (since.elapsed() >= kProgressDelayMs) ShowSplitProgress(done, total);
    });
    delete m_splitProgress;
    m_splitProgress = nullptr;
    ShowSessionState();
    if (!opened) {
        EndBusy();
        return;
    }
    WaitForGraphs();
    m_fileCombo->setCurrentIndex(index);
    if (m_session->Current()->singleView) ShowSingle();
    else ShowQuad();
    setWindowTitle(QString::fromStdString(Files().At(index).path));
    RememberOpened(Files().At(index).path);
    ApplyRememberedSound();
    OnPlay();
    EndBusy();
}

// A close or an open asked for while the window was busy comes now; a
// close wins.
void CKorvoMediaPlayerDlg::EndBusy() {
    m_busy = false;
    const long open = std::exchange(m_openWhenIdle, -1);
    if (m_closeWhenIdle) {
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    } else if (open >= 0) {
        QMetaObject::invokeMethod(this, [this, open] { OpenWhenIdle(open); }, Qt::QueuedConnection);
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
        connect(m_splitProgress, &QProgressDialog::canceled, this,
                [this] { m_session->CancelOpen(); });
        m_splitProgress->show();
    }
    const int scale = total > 0 ? 1000 : 0;
    m_splitProgress->setRange(0, scale);
    m_splitProgress->setValue(total > 0 ? static_cast<int>(done * 1000 / total) : 0);
    m_splitProgress->setLabelText(
        QStringLiteral("Splitting the recording: %1 of %2 packets").arg(done).arg(total));
}

bool CKorvoMediaPlayerDlg::OfferSalvage(const korvo::recording::SalvageFacts& found) {
    // The salvage's progress is over; the question stands alone.
    delete m_splitProgress;
    m_splitProgress = nullptr;
    return korvo::platform::ShowMessage(SalvageQuestion(found), kProgramName,
                                        korvo::platform::MessageButtons::YesNo) ==
           korvo::platform::MessageAnswer::Yes;
}

// The graphs are built with their first picture ready; what is left is to
// let the window paint before the pictures are placed.
void CKorvoMediaPlayerDlg::WaitForGraphs() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
