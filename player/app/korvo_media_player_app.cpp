#include "player/app/korvo_media_player_app.h"

#include "korvo_version.h"
#include "platform/com/com_runtime.h"
#include "player/app/command_line.h"
#include "player/app/instance_handover.h"
#include "player/app/message_box_handlers.h"
#include "player/app/termination_signals.h"
#include "player/mainwindow/korvo_media_player_dlg.h"
#include "player/mpris/mpris_service.h"
#include "player/recording/temp_folders.h"

namespace {

constexpr const char* kInstanceGuardName = "RU vadoro";

// The window's start-up, then its loop. Start-up may wait in a box (a
// damaged class registry, a missing probe file) or in GStreamer's first
// plugin scan; a termination signal then ends the process at once, as
// nothing is left to remove. From the loop on, a signal closes the window.
void RunWindow(CKorvoMediaPlayerDlg& dlg) {
    if (korvo::app::TerminationRequested()) return;  // during the sweep
    korvo::app::EndAtOnceOnTerminationSignals(true);
    dlg.Create();
    korvo::app::EndAtOnceOnTerminationSignals(false);
    if (korvo::app::TerminationRequested()) {
        dlg.close();
        return;
    }
    // The desktop's player controls, once start-up has made the controls; a
    // file opened over the bus joins the list as a dropped one does.
    const auto mpris = korvo::mpris::Publish(
        dlg, [&dlg](const QStringList& paths) { korvo::app::DeliverFiles(&dlg, paths); });
    dlg.DoModal();
}

}  // namespace

CKorvoMediaPlayerApp::CKorvoMediaPlayerApp(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationVersion(QStringLiteral(KORVO_VERSION));
}

bool CKorvoMediaPlayerApp::InitInstance() {
    const QStringList files = korvo::app::CommandLineFiles(*this);
    if (!korvo::app::BecomeFirstCopy(kInstanceGuardName, files)) return false;
    korvo::app::CatchTerminationSignals();

    // Every graph, the device list and the rotation filter are made on this
    // thread; the process's end releases the layer.
    CoInitialize(nullptr);
    korvo::app::InstallMessageHandler();
    // Holding the lock, no other copy can be using the temporary root: what
    // is there was left by a copy that was killed.
    korvo::recording::SweepTempRoot();

    CKorvoMediaPlayerDlg dlg;
    std::vector<std::string> paths;
    for (const QString& file : files) paths.push_back(file.toStdString());
    dlg.OpenAtStart(std::move(paths));
    korvo::app::ReceiveFilesWhenShown(&dlg, kInstanceGuardName);
    korvo::app::CloseOnTerminationSignals(&dlg);
    RunWindow(dlg);
    return false;
}
