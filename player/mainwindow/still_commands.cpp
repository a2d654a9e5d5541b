// Still pictures of the selected channels: JPEG (1036, key s), BMP (1035,
// Shift+S), and every shown channel at one playback time (the File menu's
// "Snapshot all channels").
#include <QLabel>
#include <QMenuBar>
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <algorithm>

#include "platform/folders.h"
#include "player/mainwindow/korvo_media_player_dlg.h"
#include "player/mainwindow/window_messages.h"
#include "player/playback/naming/capture_names.h"

using korvo::playback::CaptureClock;
using korvo::playback::ClaimCaptureFile;
using korvo::mainwindow::StillsSummary;

namespace {

// How long the summary of a still command stays in the status area.
constexpr int kPassingStatusMs = 5000;

}  // namespace

void CKorvoMediaPlayerDlg::OnSaveJpeg() {
    TakeStills(true, false);
}

void CKorvoMediaPlayerDlg::OnSaveBmp() {
    TakeStills(false, false);
}

void CKorvoMediaPlayerDlg::OnSnapshotAllChannels() {
    TakeStills(true, true);
}

// Each channel's picture is made from the next frame its graph decodes. A
// graph that is not playing decodes none, so it is sent to where it stands
// to deliver that frame again. With `sameTime`, every channel's picture is
// of one recording time: the first frame at or after the furthest position
// among the playing channels, or, with none playing, the frame at the first
// channel's position. A camera that has not started by then has no
// picture to save.
void CKorvoMediaPlayerDlg::TakeStills(bool jpeg, bool sameTime) {
    if (!m_session->HasCurrentFile() || m_busy) return;
    const korvo::session::RecordingClock& clock = Shown().Clock();
    std::vector<std::pair<int, ChannelGraph*>> shown;
    Shown().ForEachShown([&](int channel, ChannelGraph& graph) {
        double file = 0.0;
        if (graph.GetPositionSeconds(file) && file < 0.0) return;
        shown.emplace_back(channel, &graph);
    });
    double common = -1.0;
    bool anyRunning = false;
    for (auto& [channel, graph] : shown) {
        double seconds = 0.0;
        if (!Shown().ChannelSeconds(channel, *graph, seconds)) continue;
        if (graph->IsRunning()) {
            common = anyRunning ? std::max(common, seconds) : seconds;
            anyRunning = true;
        } else if (!anyRunning && common < 0.0) {
            common = seconds;
        }
    }
    const char* extension = jpeg ? ".jpg" : ".bmp";
    for (auto& [channel, graph] : shown) {
        const double notBefore =
            sameTime && anyRunning ? std::max(clock.FileTime(channel, common), 0.0) : -1.0;
        std::string path;
        if (!ClaimCaptureFile(m_picDir, CaptureClock::now(), channel + 1, extension, path)) {
            const QString folder = QString::fromStdString(m_picDir);
            ShowStatus(QStringLiteral("Picture not saved: no file can be made in %1").arg(folder),
                       folder);
            return;
        }
        graph->SetStillReport([this](const std::string& file, bool written, const std::string& error) {
            QueueStillReport({file, written, error});
        });
        ++m_stillsAwaited;
        if (jpeg) graph->RequestJpegSnapshot(path, notBefore);
        else graph->RequestBmpSnapshot(path, notBefore);
        if (graph->IsRunning()) continue;
        double seconds = 0.0;
        if (sameTime && common >= 0.0) seconds = common;
        else if (!Shown().ChannelSeconds(channel, *graph, seconds)) seconds = Shown().TrackbarSeconds();
        Shown().SeekChannel(channel, *graph, seconds);
    }
}

void CKorvoMediaPlayerDlg::QueueStillReport(StillOutcome outcome) {
    std::lock_guard<std::mutex> hold(m_stillReportsLock);
    m_stillReports.push_back(std::move(outcome));
    QCoreApplication::postEvent(this, new QEvent(korvo::mainwindow::kStillReportMessage));
}

void CKorvoMediaPlayerDlg::TakeStillReports() {
    std::vector<StillOutcome> reports;
    {
        std::lock_guard<std::mutex> hold(m_stillReportsLock);
        reports.swap(m_stillReports);
    }
    for (const StillOutcome& report : reports) OnStillWritten(report.path, report.written, report.error);
}

void CKorvoMediaPlayerDlg::OnStillWritten(const std::string& path, bool written,
                                          const std::string& error) {
    const QString file = QString::fromStdString(path);
    const QString name = file.section(QLatin1Char('/'), -1);
    m_stillBatch.push_back({path, written, error});
    if (--m_stillsAwaited > 0) {
        if (written) ShowStatus(QStringLiteral("Picture saved: %1").arg(name), file);
        else
            ShowStatus(QStringLiteral("Picture not saved: %1 (%2)")
                           .arg(name, QString::fromStdString(error)),
                       file);
        return;
    }
    // The last picture of the command: the status sums them all up.
    m_stillsAwaited = 0;
    const QString summary = StillsSummary(
        m_stillBatch, QString::fromStdString(korvo::platform::HomeFolder()));
    m_stillBatch.clear();
    ShowPassingStatus(summary, file);
}

void CKorvoMediaPlayerDlg::ShowPassingStatus(const QString& text, const QString& detail) {
    ShowStatus(text, detail);
    QTimer::singleShot(kPassingStatusMs, m_statusText, [label = m_statusText, text] {
        if (label->text() == text) label->clear();
    });
}

// The status area sits at the right end of the menu bar: the window's
// controls are placed by its template and leave no room for a status bar.
void CKorvoMediaPlayerDlg::ShowStatus(const QString& text, const QString& detail) {
    if (m_statusText == nullptr) {
        m_statusText = new QLabel(m_menuBar);
        m_statusText->setObjectName(QStringLiteral("status"));
        m_statusText->setContentsMargins(6, 0, 6, 0);
        m_menuBar->setCornerWidget(m_statusText, Qt::TopRightCorner);
    }
    m_statusText->setText(text);
    // The whole text: the menu bar gives its corner widget no less.
    m_statusText->setMinimumWidth(m_statusText->sizeHint().width());
    m_statusText->setToolTip(detail.isEmpty() ? text : detail);
    m_statusText->show();
}
