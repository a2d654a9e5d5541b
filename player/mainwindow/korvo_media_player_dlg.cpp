#include "player/mainwindow/korvo_media_player_dlg.h"
#include "player/mainwindow/view_export_run.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QTimerEvent>
#include <QUrl>

#include "player/mainwindow/dialog_template.h"
#include "player/mainwindow/dialog_units.h"
#include "player/mainwindow/program_strings.h"
#include "player/mainwindow/resource_images.h"
#include "player/mainwindow/window_messages.h"
#include "player/playback/devices/audio_device_watch.h"
#include "platform/message_box.h"

using namespace korvo::mainwindow;

namespace {

// The smallest window the user can drag to.
constexpr int kMinWidth = 356;
constexpr int kMinHeight = 348;

}  // namespace

CKorvoMediaPlayerDlg::CKorvoMediaPlayerDlg(ProbeGraphFactory probe, GraphFactory graphs)
    : QDialog(nullptr), m_probeFactory(std::move(probe)) {
    m_hIcon = LoadIconResource(kIconApplication);
    m_session = std::make_unique<korvo::session::PlaybackSession>(
        std::move(graphs), this,
        [](const std::string& message, const std::string& details) {
            korvo::platform::ShowMessageWithDetails(message, kProgramName, details);
        });
    // What the window shows of a recording goes before the recording does.
    m_session->OnSalvageOffer(
        [this](const korvo::recording::SalvageFacts& found) { return OfferSalvage(found); });
    m_session->OnBeforeClose([this] {
        AbortAviExport();
        AbortViewExport();
        AbortEvidenceExport();
        ForgetTimeline();
    });
}

CKorvoMediaPlayerDlg::~CKorvoMediaPlayerDlg() {
    qApp->removeEventFilter(this);
    m_deviceWatch.reset();
    // A running export reads the recording's graphs and files, and no graph
    // may outlive the panes its pictures sit in: the exports end first,
    // then the session with the recording.
    AbortAviExport();
    AbortViewExport();
    AbortEvidenceExport();
    ForgetTimeline();
    m_session.reset();
    if (m_probe) m_probe->DestroyGraph();
    for (GstElement* device : m_audioDevices) gst_object_unref(device);
    for (GstElement* device : m_retiredAudioDevices) gst_object_unref(device);
}

int CKorvoMediaPlayerDlg::DoModal() {
    Create();
    return exec();
}

bool CKorvoMediaPlayerDlg::Create() {
    if (m_created) return true;
    m_created = true;
    CreateFromTemplate();
    return OnInitDialog();
}

void CKorvoMediaPlayerDlg::CreateFromTemplate() {
    setWindowTitle(QString::fromLatin1(kTemplateCaption));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setFont(TemplateFont(font()));
    setAcceptDrops(true);

    m_menuBar = new QMenuBar(this);
    m_menuBar->setNativeMenuBar(false);  // keep it in the window on global-menu desktops
    m_menuBar->hide();                   // until menu 132 is loaded
    m_clientArea = new QWidget(this);
    CreateTemplateControls(m_clientArea);
    ConnectControls();

    resize(DialogUnitsToPixelsX(kTemplateWidth), DialogUnitsToPixelsY(kTemplateHeight));
    setMinimumSize(kMinWidth, kMinHeight);
    LayOutFrame();
    qApp->installEventFilter(this);
}

// The menu bar sits above the client area, as a window's menu does, so the
// controls keep their template coordinates.
void CKorvoMediaPlayerDlg::LayOutFrame() {
    if (!m_clientArea) return;
    const int barHeight = m_menuBar && !m_menuBar->isHidden() ? m_menuBar->sizeHint().height() : 0;
    if (m_menuBar) m_menuBar->setGeometry(0, 0, width(), barHeight);
    m_clientArea->setGeometry(0, barHeight, width(), height() - barHeight);
}

QWidget* CKorvoMediaPlayerDlg::GetDlgItem(int id) const {
    auto known = m_controls.find(id);
    if (known != m_controls.end() && !known->second.isNull()) return known->second.data();
    QWidget* control = FindControl(m_clientArea, id);
    if (control != nullptr) m_controls[id] = control;
    return control;
}

bool CKorvoMediaPlayerDlg::event(QEvent* event) {
    switch (static_cast<int>(event->type())) {
        case kPopupMenuMessage:
            if (auto* message = dynamic_cast<PopupMenuMessage*>(event))
                message->result = OnPopupMenuRequest(*message);
            return true;
        case kGraphNotifyMessage: {
            auto* message = dynamic_cast<GraphNotifyMessage*>(event);
            const long result = OnGraphNotify(message ? message->tag : 0);
            if (message) message->result = result;
            return true;
        }
        case kAppendFileMessage:
            if (auto* message = dynamic_cast<AppendFileMessage*>(event))
                message->result = OnAppendFileMessage(message->path);
            return true;
        // While a recording opens, the list's entries must stay where they
        // are; removing or opening one then is refused.
        case kRemoveFileMessage:
            if (auto* message = dynamic_cast<FileIndexMessage*>(event); message && !m_busy)
                message->result = OnRemoveFileMessage(message->index);
            return true;
        case kOpenFileMessage:
            if (auto* message = dynamic_cast<FileIndexMessage*>(event); message && !m_busy)
                message->result = OnOpenFileMessage(message->index);
            return true;
        case kStillReportMessage:
            TakeStillReports();
            return true;
        default:
            return QDialog::event(event);
    }
}

// Every event of the window and its children passes here before it is
// delivered, as messages pass the window's pre-translation.
bool CKorvoMediaPlayerDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_clientArea && event->type() == QEvent::Resize) {
        const QSize size = m_clientArea->size();
        OnSize(isMinimized() ? 1 : 0, size.width(), size.height());
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && widget->window() == this) return PreTranslateMessage(watched, event);
    return false;
}

// While a recording is being opened the close waits for it: the split is
// asked to stop, and the window closes once the open has unwound.
void CKorvoMediaPlayerDlg::closeEvent(QCloseEvent* event) {
    if (m_busy) {
        m_closeWhenIdle = true;
        m_session->CancelOpen();
        event->ignore();
        return;
    }
    OnClose();
    event->accept();
}

void CKorvoMediaPlayerDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    LayOutFrame();
}

void CKorvoMediaPlayerDlg::contextMenuEvent(QContextMenuEvent* event) {
    OnContextMenu(event->globalPos());
}

void CKorvoMediaPlayerDlg::timerEvent(QTimerEvent* event) {
    for (const auto& [id, qtId] : m_timers) {
        if (qtId == event->timerId()) {
            OnTimer(id);
            return;
        }
    }
    QDialog::timerEvent(event);
}

void CKorvoMediaPlayerDlg::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CKorvoMediaPlayerDlg::dropEvent(QDropEvent* event) {
    if (m_busy) return;
    std::vector<std::string> paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
    if (paths.empty()) return;
    event->acceptProposedAction();
    OnDropFiles(paths);
}
