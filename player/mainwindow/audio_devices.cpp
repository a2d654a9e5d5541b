// The audio output devices: listed at start, chosen from the "Audio
// Device" sub-menu (1740 to 1750); outputs plugged in or taken out while
// the window runs join or leave the sub-menu.
#include <QAction>
#include <QMenu>

#include "player/mainwindow/file_menu.h"
#include "player/mainwindow/korvo_media_player_dlg.h"
#include "player/playback/devices/audio_device_list.h"
#include "player/playback/devices/audio_device_watch.h"

using namespace korvo::mainwindow;
using korvo::playback::AudioDeviceCandidate;
using korvo::playback::AudioRenderer;

namespace {

constexpr char kAudioDeviceMenu[] = "Audio Device";

bool IsContainerPath(const std::string& path) {
    return path.find(".kvx") != std::string::npos || path.find(".asf") != std::string::npos;
}

}  // namespace

// The output in use at start is the system's default.
void CKorvoMediaPlayerDlg::EnumerateAudioRenderers() {
    for (AudioRenderer& device : korvo::playback::ListAudioRenderers()) AddAudioDevice(device);
    m_audioDevice = DefaultAudioDevice();
    FillAudioDeviceMenu();
    WatchAudioDevices();
}

// Filled again whenever an output joins or leaves; its check mark is set
// each time it opens (OnUpdateAudioDevice).
void CKorvoMediaPlayerDlg::FillAudioDeviceMenu() {
    QMenu* menu = nullptr;
    if (QMenu* file = GetSubMenu(m_menu, 0)) {
        for (QAction* item : file->actions())
            if (item->menu() && item->menu()->title() == QLatin1String(kAudioDeviceMenu))
                menu = item->menu();
    }
    if (menu == nullptr) return;
    menu->clear();
    std::vector<std::string> devices;
    for (const AudioDeviceFacts& facts : m_audioDeviceFacts) devices.push_back(facts.device);
    const std::vector<std::string> labels =
        korvo::playback::AudioDeviceLabels(m_audioDeviceNames, devices);
    const int shown = std::min<int>(static_cast<int>(labels.size()),
                                    kCmdAudioDeviceLast - kCmdAudioDeviceFirst + 1);
    for (int k = 0; k < shown; ++k) {
        QAction* item = menu->addAction(QString::fromStdString(labels[k]));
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
    m_audioDeviceChosen = true;
    EndSoundLoss();
    if (!RecreateSoundGraph(*sound)) return;
    RenderSoundGraph(*sound);
    Shown().MatchSpeed(sound);  // the new graph plays at the pictures' speed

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

// The sound graph rebuilt on the output in use, with the window's events;
// false when it cannot be built or its output fails at once.
bool CKorvoMediaPlayerDlg::RebuildSound(ChannelGraph& sound) {
    if (!RecreateSoundGraph(sound)) return false;
    const bool rendered = RenderSoundGraph(sound);
    Shown().MatchSpeed(&sound);
    return rendered && !sound.TakeOutputLoss();
}

// A new, empty graph for the sound, with the window's events.
bool CKorvoMediaPlayerDlg::RecreateSoundGraph(ChannelGraph& sound) {
    sound.SetEventWindow(nullptr);
    sound.DestroyGraph();
    if (!sound.CreateGraph(this)) return false;
    sound.SetEventWindow(this);
    return true;
}

// The sound rendered on the chosen output (the system's default until one
// is chosen); rendering prerolls with the event loop running.
bool CKorvoMediaPlayerDlg::RenderSoundGraph(ChannelGraph& sound) {
    const std::string path = sound.mFilePath;
    const bool chosen =
        m_audioDeviceChosen && m_audioDevice < static_cast<int>(m_audioDevices.size());
    sound.SetAudioRender(chosen ? m_audioDevices[m_audioDevice] : nullptr);
    m_busy = true;
    // The sound of an AV-sync recording is carried by a channel's file.
    const bool rendered =
        IsContainerPath(path) ? sound.RenderSoundOf(path) : sound.RenderChannelFile(path);
    EndBusy();
    return rendered;
}

// The monitor's probe at start may not know the system's default (the
// sound server's provider learns it only once started): the watch's
// announcements say which it is, and the tick follows it until an output
// is chosen.
void CKorvoMediaPlayerDlg::TakeDefault(const AudioRenderer& device) {
    const int k = FindAudioDevice(device);
    if (!device.isDefault || k < 0) return;
    for (std::size_t other = 0; other < m_audioDeviceFacts.size(); ++other)
        m_audioDeviceFacts[other].isDefault = static_cast<int>(other) == k;
    if (!m_audioDeviceChosen) m_audioDevice = k;
}

// Only outputs of the system's own list are watched; a stand-in list stays
// as it was given.
// The outputs its first start announces were there for the list at start:
// those the list left out (after an output whose renderer could not be
// made) stay out. The start's announcements are queued ahead of the end of
// that first start.
void CKorvoMediaPlayerDlg::WatchAudioDevices() {
    if (!korvo::playback::ListsSystemAudioDevices()) return;
    m_deviceWatch = std::make_unique<korvo::playback::AudioDeviceWatch>(
        [this](const AudioDeviceCandidate& output, bool added) {
            OnAudioDeviceChange(output, added);
        });
    m_audioDevicesListing = true;
    m_deviceWatch->Restart();
    QMetaObject::invokeMethod(
        this, [this] { m_audioDevicesListing = false; }, Qt::QueuedConnection);
}

// The watch announces known outputs again whenever it starts: only new
// ones join. Any output there while the sound has none brings it back.
void CKorvoMediaPlayerDlg::OnAudioDeviceChange(const AudioDeviceCandidate& output, bool added) {
    AudioRenderer device;
    if (!korvo::playback::IsListedOutput(output) ||
        !korvo::playback::MakeAudioRenderer(output, device))
        return;
    const int k = FindAudioDevice(device);
    if (added && k < 0 && !m_audioDevicesListing) {
        AddAudioDevice(device);
        FillAudioDeviceMenu();
    } else if (!added && k >= 0) {
        RemoveAudioDevice(k);
    }
    if (added) TakeDefault(device);
    if (device.element != nullptr) gst_object_unref(device.element);
    if (added && m_soundLost) RestoreSound();
}

// Takes over the device's renderer.
void CKorvoMediaPlayerDlg::AddAudioDevice(AudioRenderer& device) {
    m_audioDevices.push_back(device.element);
    m_audioDeviceNames.push_back(device.name);
    m_audioDeviceFacts.push_back({device.device, device.isDefault});
    device.element = nullptr;
}

// The entries after it move up one; the check mark stays on the output in
// use, or goes back to the default when that was the one taken out.
void CKorvoMediaPlayerDlg::RemoveAudioDevice(int k) {
    m_retiredAudioDevices.push_back(m_audioDevices[k]);
    m_audioDevices.erase(m_audioDevices.begin() + k);
    m_audioDeviceNames.erase(m_audioDeviceNames.begin() + k);
    m_audioDeviceFacts.erase(m_audioDeviceFacts.begin() + k);
    if (k < m_audioDevice) {
        --m_audioDevice;
    } else if (k == m_audioDevice) {
        m_audioDeviceChosen = false;
        m_audioDevice = DefaultAudioDevice();
    }
    FillAudioDeviceMenu();
}

// By the device's own name; outputs without one by their description.
int CKorvoMediaPlayerDlg::FindAudioDevice(const AudioRenderer& device) const {
    for (std::size_t k = 0; k < m_audioDevices.size(); ++k) {
        const bool same = device.device.empty() ? m_audioDeviceFacts[k].device.empty() &&
                                                      m_audioDeviceNames[k] == device.name
                                                : m_audioDeviceFacts[k].device == device.device;
        if (same) return static_cast<int>(k);
    }
    return -1;
}

// The first output the system calls its default; the first entry when
// none says so.
int CKorvoMediaPlayerDlg::DefaultAudioDevice() const {
    for (std::size_t k = 0; k < m_audioDeviceFacts.size(); ++k)
        if (m_audioDeviceFacts[k].isDefault) return static_cast<int>(k);
    return 0;
}
