#include "player/app/korvo_media_player_app.h"

#include "platform/com/com_runtime.h"
#include "player/app/message_box_handlers.h"
#include "player/app/single_instance.h"
#include "player/app/termination_signals.h"
#include "player/mainwindow/korvo_media_player_dlg.h"
#include "player/recording/temp_folders.h"

namespace {

constexpr const char* kInstanceGuardName = "RU vadoro";

}  // namespace

CKorvoMediaPlayerApp::CKorvoMediaPlayerApp(int& argc, char** argv) : QApplication(argc, argv) {}

bool CKorvoMediaPlayerApp::InitInstance() {
    using korvo::app::InstanceGuard;
    if (korvo::app::AcquireInstanceLock(korvo::app::InstanceLockFolder(), kInstanceGuardName) ==
        InstanceGuard::AlreadyRunning)
        return false;  // silently: the running copy is left alone

    // Every graph, the device list and the rotation filter are made on this
    // thread; the process's end releases the layer.
    CoInitialize(nullptr);
    korvo::app::InstallMessageHandler();
    // Holding the lock, no other copy can be using the temporary root: what
    // is there was left by a copy that was killed.
    korvo::recording::SweepTempRoot();

    CKorvoMediaPlayerDlg dlg;
    std::vector<std::string> files;
    for (const QString& argument : arguments().mid(1)) {
        if (!argument.startsWith(QLatin1Char('-'))) files.push_back(argument.toStdString());
    }
    dlg.OpenAtStart(std::move(files));
    korvo::app::CloseOnTerminationSignals(&dlg);
    dlg.DoModal();
    return false;
}
