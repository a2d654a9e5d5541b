// "Export evidence": the marked range (or the whole recording when none is
// marked) as a package in a new folder inside the one the user chooses:
// the channel files of the range, a still of each shown channel at its
// start, and manifest.json with the SHA-256 of the recording and of every
// file, which `kvxsplit --verify` checks. The steps run in
// session::EvidenceExport; this file asks for the folder, shows the
// progress with Cancel and says how a failure ended.
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>

#include "korvo_version.h"
#include "platform/message_box.h"
#include "player/mainwindow/data_exchange.h"
#include "player/mainwindow/evidence_folder_chooser.h"
#include "player/mainwindow/korvo_media_player_dlg.h"
#include "player/mainwindow/program_strings.h"
#include "player/playback/export/view_export_setting.h"
#include "player/session/evidence_export.h"
#include "player/session/view_export_request.h"

using korvo::mainwindow::kProgramName;
using korvo::session::EvidenceExport;

namespace {

constexpr int kProgressSteps = 1000;
constexpr int kAdvanceIntervalMs = 50;

std::string ShownTime(double seconds) {
    return korvo::mainwindow::FormatFloat(static_cast<float>(seconds)).toStdString() + " s";
}

// "<recording>_evidence_<start>-<end>s" inside `parent`, with "_2", "_3"...
// when that name is taken.
std::string PackageFolder(const std::string& parent, const std::string& recording, double start,
                          double end) {
    const QString base = QStringLiteral("%1_evidence_%2-%3s")
                             .arg(QFileInfo(QString::fromStdString(recording)).completeBaseName(),
                                  korvo::mainwindow::FormatFloat(static_cast<float>(start)),
                                  korvo::mainwindow::FormatFloat(static_cast<float>(end)));
    const QDir folder(QString::fromStdString(parent));
    QString name = base;
    for (int n = 2; folder.exists(name); ++n) name = base + QStringLiteral("_%1").arg(n);
    return folder.filePath(name).toStdString();
}

}  // namespace

// The export and the window that shows it.
struct CKorvoMediaPlayerDlg::EvidenceRun {
    ~EvidenceRun() {
        // The progress window may be the one whose Cancel is being handled.
        if (progress) progress->deleteLater();
    }
    std::unique_ptr<EvidenceExport> job;
    QPointer<QProgressDialog> progress;
    QTimer timer;
    bool holdsWindow = false;  // the window was made busy for the stills
};

void CKorvoMediaPlayerDlg::EvidenceRunDeleter::operator()(EvidenceRun* run) const {
    delete run;
}

void CKorvoMediaPlayerDlg::OnExportEvidence() {
    if (!m_session->HasCurrentFile() || m_busy || m_aviRun || m_evidenceRun) return;
    RefreshTimeline();
    const Recording* recording = m_session->Current();
    if (recording == nullptr || recording->activity.Empty()) {
        korvo::platform::ShowMessage(
            "Evidence can be exported from a recording that was split into channels.",
            kProgramName);
        return;
    }
    const std::string parent = korvo::mainwindow::CurrentEvidenceFolderChooser()(this);
    // The dialog ran an event loop: the recording may have gone meanwhile.
    if (parent.empty() || m_session->Current() != recording || m_busy || m_aviRun) return;
    // A seek of the trackbar still waiting would move the graphs under the
    // stills; it goes first, and the pictures stay where they are.
    SeekToTrackbar();
    OnPause();
    korvo::session::EvidencePlan plan = EvidencePlanFor(parent);
    if (plan.channels.empty()) {
        korvo::platform::ShowMessage(
            "No shown channel has a picture in the range: check the box of a channel that does.",
            kProgramName);
        return;
    }
    m_evidenceRun.reset(new EvidenceRun);
    m_evidenceRun->job = std::make_unique<EvidenceExport>(Shown(), std::move(plan));
    if (!m_evidenceRun->job->Start()) return EndEvidenceExport();
    // While the stills are taken the window counts as busy: no command,
    // timer or graph event touches the graphs.
    m_busy = m_evidenceRun->holdsWindow = true;
    ShowEvidenceProgress();
}

// The marked range, or the whole recording; every shown channel that has
// pictures in it, cut as "Export range" cuts channel files.
korvo::session::EvidencePlan CKorvoMediaPlayerDlg::EvidencePlanFor(const std::string& parent) {
    ExportSpan span = m_range;
    if (span.inSeconds < 0.0 || span.outSeconds <= span.inSeconds)
        span = ExportSpan{0.0, static_cast<double>(Shown().TotalTime())};
    korvo::session::EvidencePlan plan;
    plan.sourcePath = Files().At(Files().Current()).path;
    plan.folder = PackageFolder(parent, plan.sourcePath, span.inSeconds, span.outSeconds);
    plan.scratchFolder = m_session->Current()->Folder();
    plan.startSeconds = span.inSeconds;
    plan.endSeconds = span.outSeconds;
    plan.startShown = ShownTime(span.inSeconds);
    plan.endShown = ShownTime(span.outSeconds);
    plan.programName = kProgramName;
    plan.programVersion = KORVO_VERSION;
    Shown().ForEachShown([&](int channel, ChannelGraph& graph) {
        korvo::session::EvidenceChannel planned;
        if (!ChannelSpanMs(channel, span, planned.startMs, planned.endMs)) return;
        planned.channel = channel;
        planned.channelFile = graph.mFilePath;
        planned.graph = &graph;
        plan.channels.push_back(planned);
    });
    plan.view = korvo::session::MakeViewExportRequest(*m_session, span.inSeconds, span.outSeconds);
    plan.view.quality = korvo::playback::ReadViewExportQuality();
    return plan;
}

void CKorvoMediaPlayerDlg::ShowEvidenceProgress() {
    EvidenceRun& run = *m_evidenceRun;
    run.progress = new QProgressDialog(this);
    run.progress->setWindowTitle(QStringLiteral("Export evidence"));
    run.progress->setWindowModality(Qt::NonModal);
    run.progress->setRange(0, kProgressSteps);
    run.progress->setAutoReset(false);
    run.progress->setAutoClose(false);
    run.progress->setMinimumDuration(0);
    connect(run.progress, &QProgressDialog::canceled, this, [this] {
        if (!m_evidenceRun) return;
        m_evidenceRun->job->Cancel();
        EndEvidenceExport();
    });
    connect(&run.timer, &QTimer::timeout, this, [this] { OnEvidenceTick(); });
    run.timer.start(kAdvanceIntervalMs);
    run.progress->show();
    OnEvidenceTick();
}

void CKorvoMediaPlayerDlg::OnEvidenceTick() {
    if (!m_evidenceRun) return;
    EvidenceRun& run = *m_evidenceRun;
    if (run.job->Advance() != EvidenceExport::State::Running) return EndEvidenceExport();
    ReleaseWindowAfterStills();
    if (!run.progress) return;
    run.progress->setLabelText(QStringLiteral("%1\ninto %2")
                                   .arg(QString::fromStdString(run.job->StepText()),
                                        QString::fromStdString(run.job->Folder())));
    run.progress->setValue(static_cast<int>(run.job->Progress() * kProgressSteps));
}

// A cancelled export says nothing: its folder is gone, as the user asked.
void CKorvoMediaPlayerDlg::ReleaseWindowAfterStills() {
    if (!m_evidenceRun->holdsWindow || m_evidenceRun->job->HoldsGraphs()) return;
    m_evidenceRun->holdsWindow = false;
    EndBusy();
}

void CKorvoMediaPlayerDlg::EndEvidenceExport() {
    ReleaseWindowAfterStills();
    const EvidenceExport::State state = m_evidenceRun->job->Current();
    const std::string folder = m_evidenceRun->job->Folder();
    const std::string failure = m_evidenceRun->job->Failure();
    const std::size_t files = m_evidenceRun->job->Outputs().size();
    m_evidenceRun.reset();  // a failed export's folder goes with it
    if (state == EvidenceExport::State::Succeeded) {
        ShowStatus(QStringLiteral("Evidence exported: %1 file(s)").arg(files),
                   QString::fromStdString(folder));
    } else if (state == EvidenceExport::State::Failed) {
        korvo::platform::ShowMessage(
            "Export evidence failed: " + failure + ".\nNothing was kept of it.", kProgramName);
    }
}

// The recording is closing: the export stops and its folder goes.
void CKorvoMediaPlayerDlg::AbortEvidenceExport() {
    if (!m_evidenceRun) return;
    if (m_evidenceRun->holdsWindow) m_busy = false;
    m_evidenceRun.reset();
}
