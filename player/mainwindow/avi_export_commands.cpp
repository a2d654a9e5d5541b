// Export of the selected channels to AVI files, one channel after another:
// each channel's export graph announces its end with a graph event (tag
// 123), which starts the next selected channel. The user sees a progress
// window with Cancel while a channel is written, and at the end a box that
// lists the files written and what failed. "Export range" runs the same
// way, each channel either through the export graph (AVI) or cut out of its
// channel file by the splitter on a worker thread (the recording's format).
#include <QCoreApplication>
#include <QMenu>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "platform/message_box.h"
#include "player/mainwindow/avi_target_chooser.h"
#include "player/mainwindow/file_menu.h"
#include "player/mainwindow/korvo_media_player_dlg.h"
#include "player/mainwindow/program_strings.h"
#include "player/mainwindow/window_messages.h"
#include "player/playback/export/avi_export_graph.h"
#include "player/playback/naming/capture_names.h"
#include "player/recording/channel_cut_job.h"
#include "player/recording/failure_reasons.h"

using namespace korvo::mainwindow;
using korvo::playback::AviExportGraph;
using korvo::playback::CaptureClock;
using korvo::recording::ChannelCutJob;

namespace {

constexpr int kProgressSteps = 1000;
constexpr int kProgressIntervalMs = 100;

std::string ChannelName(int channel) {
    return "Channel " + std::to_string(channel + 1);
}

}  // namespace

// One command's export: the graph of the channel being written and what
// has come of the channels before it.
struct CKorvoMediaPlayerDlg::AviExportRun {
    ~AviExportRun() {
        // The progress window may be the one whose Cancel is being handled.
        if (progress) progress->deleteLater();
    }

    std::unique_ptr<AviExportGraph> graph;
    std::unique_ptr<ChannelCutJob> cut;  // instead of the graph for channel files
    std::string target;
    int channel = -1;
    QPointer<QProgressDialog> progress;
    QTimer progressTimer;
    std::vector<std::string> written;
    std::vector<std::string> failed;
    // Each failed file and why, for the details of the closing message.
    std::vector<std::string> failureDetails;
    void Fail(const std::string& line, const std::string& file, const std::string& reason) {
        failed.push_back(line);
        failureDetails.push_back(korvo::recording::FileFailureDetails(file, reason));
    }
    // A range export writes only this span of each channel.
    bool ranged = false;
    bool channelFiles = false;  // the recording's format instead of AVI
    ExportSpan span;

    bool Running() const { return graph != nullptr || cut != nullptr; }
    double Progress() const {
        if (graph) return graph->Progress();
        return cut ? cut->Progress() : 0.0;
    }
};

void CKorvoMediaPlayerDlg::AviExportRunDeleter::operator()(AviExportRun* run) const {
    delete run;
}

void CKorvoMediaPlayerDlg::OnExportAvi() {
    if (!m_session->HasCurrentFile() || m_aviRun) return;
    BeginExport(CurrentAviTargetChooser()(this, korvo::playback::CaptureStamp(CaptureClock::now())),
                nullptr, false);
}

// `chosen` is what the save dialog returned: the dialog runs an event loop,
// so the recording may have gone meanwhile.
void CKorvoMediaPlayerDlg::BeginExport(const std::string& chosen, const ExportSpan* span,
                                       bool channelFiles) {
    if (chosen.empty() || !m_session->HasCurrentFile() || m_aviRun) return;
    m_aviNextChannel = 0;
    m_aviPath = korvo::playback::FolderOfPath(chosen);
    if (m_aviPath.empty()) return;
    m_aviRun.reset(new AviExportRun);
    if (span != nullptr) {
        m_aviRun->ranged = true;
        m_aviRun->span = *span;
        m_aviRun->channelFiles = channelFiles;
    }
    StartNextAviChannel();
}

// The next checked channel from m_aviNextChannel on. A channel that cannot
// start is noted and the one after it tried; with none left the run ends.
void CKorvoMediaPlayerDlg::StartNextAviChannel() {
    if (!m_aviRun) return;
    // The recording's sound, also while it is not heard: it follows its
    // owner channel, whose box may well be cleared for the export.
    Recording* recording = m_session->Current();
    const ChannelGraph* sound = recording != nullptr ? recording->audioGraph.get() : nullptr;
    const std::string audio = sound != nullptr ? sound->mFilePath : std::string();
    for (int i = m_aviNextChannel; i < korvo::session::kChannels; ++i) {
        // A box of a channel the recording lacks would stand for the next
        // working channel's slot.
        ChannelGraph* graph = Shown().Present(i) ? Shown().GraphOf(i) : nullptr;
        if (!Shown().Checked(i) || graph == nullptr) continue;
        m_aviNextChannel = i + 1;
        const bool started = m_aviRun->channelFiles ? StartChannelCut(graph->mFilePath, i)
                                                    : StartChannelExport(audio, graph->mFilePath, i);
        if (started) return;
    }
    EndAviExport();
}

bool CKorvoMediaPlayerDlg::StartChannelExport(const std::string& audio, const std::string& video,
                                              int channel) {
    AviExportRun& run = *m_aviRun;
    std::string target;
    if (!korvo::playback::ClaimCaptureFile(m_aviPath, CaptureClock::now(), channel + 1, ".avi",
                                           target)) {
        run.Fail(ChannelName(channel) + ": no file can be made in " + m_aviPath, m_aviPath,
                 korvo::recording::SystemReason(errno));
        return false;
    }
    run.graph = std::make_unique<AviExportGraph>(
        [this] { QCoreApplication::postEvent(this, new GraphNotifyMessage(kAviExportTag)); });
    std::uint64_t start = 0;
    std::uint64_t stop = 0;
    if (run.ranged) {
        if (!ChannelSpan(channel, run.span, start, stop)) {
            std::remove(target.c_str());
            run.failed.push_back(ChannelName(channel) +
                                 ": no picture of it in the range, or its key pictures are not known");
            run.graph.reset();
            return false;
        }
        run.graph->SetRange(start, stop);
    }
    if (!run.graph->StartChannelExport(audio, video, target)) {
        run.Fail(ChannelName(channel) + ": " + run.graph->Failure(), target, run.graph->Failure());
        run.graph.reset();
        return false;
    }
    run.target = target;
    run.channel = channel;
    EnableAviCommand(false);
    ShowAviProgress(target, channel);
    return true;
}

bool CKorvoMediaPlayerDlg::StartChannelCut(const std::string& video, int channel) {
    AviExportRun& run = *m_aviRun;
    std::int64_t startMs = 0;
    std::int64_t endMs = 0;
    if (!ChannelSpanMs(channel, run.span, startMs, endMs)) {
        run.failed.push_back(ChannelName(channel) + ": no picture of it in the range");
        return false;
    }
    std::string target;
    if (!korvo::playback::ClaimCaptureFile(m_aviPath, CaptureClock::now(), channel + 1, ".kvx",
                                           target)) {
        run.Fail(ChannelName(channel) + ": no file can be made in " + m_aviPath, m_aviPath,
                 korvo::recording::SystemReason(errno));
        return false;
    }
    // The cut makes its file itself and never replaces one: the name is
    // claimed, then handed over free.
    std::remove(target.c_str());
    run.cut = std::make_unique<ChannelCutJob>(
        [this] { QCoreApplication::postEvent(this, new GraphNotifyMessage(kAviExportTag)); });
    run.cut->Start(video, target, startMs, endMs);
    run.target = target;
    run.channel = channel;
    EnableAviCommand(false);
    ShowAviProgress(target, channel);
    return true;
}

void CKorvoMediaPlayerDlg::OnAviGraphNotify() {
    if (!m_aviRun || !m_aviRun->Running()) return;
    if (m_aviRun->cut) {
        OnChannelCutNotify();
        return;
    }
    AviExportRun& run = *m_aviRun;
    switch (run.graph->ProcessExportEvents()) {
        case AviExportGraph::Step::Running:
            return;
        case AviExportGraph::Step::Completed:
            run.written.push_back(run.target + (run.graph->SoundLeftOut()
                                                    ? " (video only: the sound could not be read)"
                                                    : ""));
            break;
        case AviExportGraph::Step::Failed:
            run.Fail(ChannelName(run.channel) + ": " + run.graph->Failure(), run.target,
                     run.graph->Failure());
            break;
    }
    run.graph.reset();
    EnableAviCommand(true);
    StartNextAviChannel();
}

void CKorvoMediaPlayerDlg::OnChannelCutNotify() {
    AviExportRun& run = *m_aviRun;
    // The end of a cut cancelled before this one may still be on its way.
    if (!run.cut->Done()) return;
    if (run.cut->Result() == 1) {
        run.cut->Keep();
        run.written.push_back(run.target + " (pictures only)");
    } else {
        run.Fail(ChannelName(run.channel) + ": " + run.cut->Failure(), run.target,
                 run.cut->Failure());
    }
    run.cut.reset();
    EnableAviCommand(true);
    StartNextAviChannel();
}

void CKorvoMediaPlayerDlg::ShowAviProgress(const std::string& target, int channel) {
    AviExportRun& run = *m_aviRun;
    if (!run.progress) {
        run.progress = new QProgressDialog(this);
        run.progress->setWindowTitle(run.ranged ? QStringLiteral("Export range")
                                                : QStringLiteral("Export AVI"));
        // The player stays usable while the files are written.
        run.progress->setWindowModality(Qt::NonModal);
        run.progress->setRange(0, kProgressSteps);
        run.progress->setAutoReset(false);
        run.progress->setAutoClose(false);
        run.progress->setMinimumDuration(0);
        connect(run.progress, &QProgressDialog::canceled, this, [this] { OnCancelAviExport(); });
        connect(&run.progressTimer, &QTimer::timeout, this, [this] {
            if (m_aviRun && m_aviRun->Running() && m_aviRun->progress)
                m_aviRun->progress->setValue(
                    static_cast<int>(m_aviRun->Progress() * kProgressSteps));
        });
        run.progressTimer.start(kProgressIntervalMs);
    }
    run.progress->setLabelText(QStringLiteral("Writing %1 to\n%2")
                                   .arg(QString::fromStdString(ChannelName(channel)).toLower(),
                                        QString::fromStdString(target)));
    run.progress->setValue(0);
    run.progress->show();
}

void CKorvoMediaPlayerDlg::OnCancelAviExport() {
    if (!m_aviRun) return;
    m_aviRun->failed.push_back(ChannelName(m_aviRun->channel) +
                               ": cancelled, the unfinished file was removed");
    m_aviRun->graph.reset();
    m_aviRun->cut.reset();  // waits for the cut, which removes its file
    m_aviNextChannel = 4;
    EndAviExport();
}

void CKorvoMediaPlayerDlg::AbortAviExport() {
    if (!m_aviRun) return;
    m_aviRun.reset();  // the graph or the cut removes the file it was writing
    m_aviNextChannel = 4;
    EnableAviCommand(true);
}

// The run is over: its window goes, then the user learns what came of it.
void CKorvoMediaPlayerDlg::EndAviExport() {
    const std::vector<std::string> written = m_aviRun->written;
    const std::vector<std::string> failed = m_aviRun->failed;
    std::string details;
    for (const std::string& failure : m_aviRun->failureDetails)
        details += (details.empty() ? "" : "\n\n") + failure;
    const bool ranged = m_aviRun->ranged;
    const bool channelFiles = m_aviRun->channelFiles;
    m_aviRun.reset();
    EnableAviCommand(true);
    std::string text;
    if (written.empty() && failed.empty()) {
        text = "No channel was exported: check the box of a channel that shows a picture.";
    } else {
        text = std::string(ranged ? "Export range: " : "AVI export: ") +
               std::to_string(written.size()) + " file(s) written";
        if (!failed.empty()) text += ", " + std::to_string(failed.size()) + " not";
        text += ".";
        for (const std::string& file : written) text += "\n" + file;
        if (!failed.empty()) text += "\n";
        for (const std::string& why : failed) text += "\n" + why;
        if (channelFiles && !written.empty())
            text += "\n\nA channel file of a range holds that channel's pictures only; "
                    "export the range to AVI to have the sound with them.";
    }
    korvo::platform::ShowMessageWithDetails(text, kProgramName, details);
}

void CKorvoMediaPlayerDlg::EnableAviCommand(bool enabled) {
    QMenu* file = GetSubMenu(m_menu, 0);
    if (file == nullptr) return;
    for (QAction* item : file->actions())
        if (CommandOf(item) == kCmdExportAvi) item->setEnabled(enabled);
}
