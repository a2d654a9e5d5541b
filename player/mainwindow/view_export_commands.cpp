// "Export view": the marked range (the whole recording when none is
// marked) as one MP4 file of the quad view, built from the session by
// MakeViewExportRequest and written by a ViewExportRun.
#include "platform/message_box.h"
#include "player/mainwindow/korvo_media_player_dlg.h"
#include "player/mainwindow/program_strings.h"
#include "player/mainwindow/view_export_run.h"
#include "player/mainwindow/view_target_chooser.h"
#include "player/playback/export/view_export_setting.h"
#include "player/session/view_export_request.h"

using korvo::mainwindow::kProgramName;

namespace {

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

void CKorvoMediaPlayerDlg::OnExportView() {
    if (!m_session->HasCurrentFile() || m_session->Current() == nullptr || m_viewExport) return;
    RefreshTimeline();
    const bool marked = m_range.inSeconds >= 0.0 && m_range.outSeconds > m_range.inSeconds;
    korvo::playback::MosaicRequest request =
        marked ? korvo::session::MakeViewExportRequest(*m_session, m_range.inSeconds,
                                                       m_range.outSeconds)
               : korvo::session::MakeWholeViewExportRequest(*m_session);
    if (request.channels.empty() && request.soundPath.empty()) {
        korvo::platform::ShowMessage(
            "Nothing to export: check the box of a channel that shows a picture.", kProgramName);
        return;
    }
    const std::string& recording = Files().At(Files().Current()).path;
    request.target = korvo::mainwindow::CurrentViewTargetChooser()(
        this, FolderOf(recording) + korvo::session::ProposedViewExportName(
                                        *m_session, request.inSeconds, request.outSeconds));
    // The dialog ran an event loop: the recording may have gone meanwhile.
    if (request.target.empty() || m_session->Current() == nullptr || m_viewExport) return;
    request.quality = korvo::playback::ReadViewExportQuality();
    m_viewExport = std::make_unique<korvo::mainwindow::ViewExportRun>(this, [this] {
        if (m_viewExport) m_viewExport.release()->deleteLater();
    });
    if (!m_viewExport->Start(request)) m_viewExport.reset();
}

void CKorvoMediaPlayerDlg::AbortViewExport() {
    m_viewExport.reset();  // the export removes its unfinished file
}
