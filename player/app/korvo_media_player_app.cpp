#include "player/app/korvo_media_player_app.h"

#include "platform/com/com_runtime.h"
#include "player/app/message_box_handlers.h"
#include "player/app/single_instance.h"
#include "player/mainwindow/korvo_media_player_dlg.h"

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

    CKorvoMediaPlayerDlg dlg;
    dlg.DoModal();
    return false;
}
