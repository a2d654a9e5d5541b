/*
 * Runs one export beside a progress window that leaves the player usable. The export's callback
 * posts an event to this object, and TakeEvents answers it by asking the export how far it has
 * come, while a timer moves the bar. Completion, failure and cancel all finish in End, which calls
 * the owner's callback.
 */
#include "player/mainwindow/view_export_run.h"

#include <QCoreApplication>
#include <QEvent>
#include <QProgressDialog>

#include "platform/message_box.h"
#include "player/mainwindow/program_strings.h"

namespace korvo::mainwindow {
namespace {

// The export's events, posted by its notify callback.
const QEvent::Type kExportEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
constexpr int kProgressSteps = 1000;
constexpr int kProgressIntervalMs = 100;

}  // namespace

ViewExportRun::ViewExportRun(QWidget* window, std::function<void()> ended)
    : m_window(window),
      m_ended(std::move(ended)),
      m_export([this] { QCoreApplication::postEvent(this, new QEvent(kExportEvent)); }) {}

ViewExportRun::~ViewExportRun() {
    m_export.Abort();
    // The progress window may be the one whose Cancel is being handled.
    if (m_progress) m_progress->deleteLater();
}

bool ViewExportRun::Start(const korvo::playback::MosaicRequest& request) {
    if (!m_export.Start(request)) {
        korvo::platform::ShowMessage(
            "Export view failed: " + m_export.Failure() + ".\nNo file was written.", kProgramName);
        // The owner's callback is not called on this path, so the caller drops the run itself.
        return false;
    }
    // Set before ShowProgress, whose label reads it.
    m_target = request.target;
    ShowProgress();
    return true;
}

bool ViewExportRun::event(QEvent* event) {
    // The owner's deleteLater also arrives as an event, and QObject::event is what carries it out.
    if (event->type() != kExportEvent) return QObject::event(event);
    TakeEvents();
    return true;
}

void ViewExportRun::ShowProgress() {
    m_progress = new QProgressDialog(m_window);
    m_progress->setWindowTitle(QStringLiteral("Export view"));
    m_progress->setLabelText(
        QStringLiteral("Writing the view to\n%1").arg(QString::fromStdString(m_target)));
    // The player stays usable while the file is written.
    m_progress->setWindowModality(Qt::NonModal);
    m_progress->setRange(0, kProgressSteps);
    // Otherwise the dialog would reset and hide itself on reaching 1000, though the export may not
    // have reported its end yet.
    m_progress->setAutoReset(false);
    m_progress->setAutoClose(false);
    m_progress->setMinimumDuration(0);
    connect(m_progress, &QProgressDialog::canceled, this, [this] { OnCancel(); });
    connect(&m_progressTimer, &QTimer::timeout, this, [this] {
        // A progress of 0.25 sets the bar to 250 of its 1000 steps.
        if (m_progress)
            m_progress->setValue(static_cast<int>(m_export.Progress() * kProgressSteps));
    });
    m_progressTimer.start(kProgressIntervalMs);
    m_progress->setValue(0);
    m_progress->show();
}

void ViewExportRun::OnCancel() {
    if (m_over) return;
    m_export.Abort();
    End();
}

void ViewExportRun::TakeEvents() {
    // An event posted before a cancel can still be delivered after it; m_over keeps it from
    // showing a message and ending the run a second time.
    if (m_over) return;
    std::string text;
    switch (m_export.ProcessEvents()) {
        case korvo::playback::MosaicExport::Step::Running:
            return;
        case korvo::playback::MosaicExport::Step::Completed:
            text = "Export view: written\n" + m_target;
            if (m_export.SoundLeftOut()) text += "\n(pictures only: the sound could not be read)";
            break;
        case korvo::playback::MosaicExport::Step::Failed:
            text = "Export view failed: " + m_export.Failure() + ".\nNo file was written.";
            break;
    }
    m_progressTimer.stop();
    if (m_progress) m_progress->hide();
    korvo::platform::ShowMessage(text, kProgramName);
    End();
}

// Last: the owner may let the run go from here.
void ViewExportRun::End() {
    m_over = true;
    m_progressTimer.stop();
    if (m_progress) m_progress->hide();
    if (m_ended) m_ended();
}

}  // namespace korvo::mainwindow
