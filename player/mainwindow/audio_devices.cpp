// The audio output devices: listed once at start, chosen from the "Audio
// Device" sub-menu (1740 to 1750).
#include <QAction>
#include <QMenu>

#include "player/mainwindow/file_menu.h"
#include "player/mainwindow/korvo_media_player_dlg.h"
#include "player/playback/devices/audio_device_list.h"

using namespace korvo::mainwindow;

namespace {

constexpr char kAudioDeviceMenu[] = "Audio Device";

bool IsContainerPath(const std::string& path) {
    return path.find(".kvx") != std::string::npos || path.find(".asf") != std::string::npos;
}

}  // namespace

void CKorvoMediaPlayerDlg::EnumerateAudioRenderers() {
    for (const korvo::playback::AudioRenderer& device : korvo::playback::ListAudioRenderers()) {
        m_audioDevices.push_back(device.element);
        m_audioDeviceNames.push_back(device.name);
    }
    FillAudioDeviceMenu();
}

// The names never change after start, so the sub-menu is filled once; its
// check mark is set each time it opens (OnUpdateAudioDevice).
void CKorvoMediaPlayerDlg::FillAudioDeviceMenu() {
    QMenu* menu = nullptr;
    if (QMenu* file = GetSubMenu(m_menu, 0)) {
        for (QAction* item : file->actions())
            if (item->menu() && item->menu()->title() == QLatin1String(kAudioDeviceMenu))
                menu = item->menu();
    }
    if (menu == nullptr) return;
    menu->clear();
    const int shown = std::min<int>(static_cast<int>(m_audioDeviceNames.size()),
                                    kCmdAudioDeviceLast - kCmdAudioDeviceFirst + 1);
    for (int k = 0; k < shown; ++k) {
        QAction* item = menu->addAction(QString::fromStdString(m_audioDeviceNames[k]));
        item->setData(kCmdAudioDeviceFirst + k);
        item->setCheckable(true);
    }
    if (shown == 0) menu->addAction(QStringLiteral("No audio device found"))->setEnabled(false);
}

// The sound graph is rebuilt on the chosen device; everything is paused and
// the sound put at the first channel's position, so that Play resumes them
// together.
void CKorvoMediaPlayerDlg::OnAudioDevice(int id) {
    ChannelGraph* sound = Shown().Sound();
    if (sound == nullptr || m_busy) return;
    const int k = id - kCmdAudioDeviceFirst;
    if (k < 0 || k >= static_cast<int>(m_audioDevices.size())) return;
    m_audioDevice = k;
    const std::string path = sound->mFilePath;
    sound->SetEventWindow(nullptr);
    sound->DestroyGraph();
    if (!sound->CreateGraph(this)) return;
    sound->SetAudioRender(m_audioDevices[k]);
    // Rendering prerolls with the event loop running.
    m_busy = true;
    // The sound of an AV-sync recording is carried by a channel's file.
    if (IsContainerPath(path)) sound->RenderSoundOf(path);
    else sound->RenderChannelFile(path);
    EndBusy();

    OnPause();
    for (int slot = 0; slot < korvo::session::kChannels; ++slot) {
        ChannelGraph* graph = Shown().SlotGraph(slot);
        if (graph != nullptr && !graph->IsPaused()) graph->Pause();
    }
    if (!sound->IsPaused()) sound->Pause();
    // The sound goes where the first channel stands on the recording's clock.
    double seconds = 0.0;
    ChannelGraph* first = Shown().SlotGraph(0);
    const int channel = Shown().ChannelOfSlot(0);
    if (first == nullptr || !Shown().ChannelSeconds(channel, *first, seconds)) seconds = 0.0;
    Shown().SeekSound(seconds);
}

void CKorvoMediaPlayerDlg::OnUpdateAudioDevice(QAction* item, int id) {
    item->setCheckable(true);
    item->setChecked(id - kCmdAudioDeviceFirst == m_audioDevice);
}
