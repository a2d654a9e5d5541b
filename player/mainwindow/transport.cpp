// Transport controls and progress: Play, Pause, Stop, Replay, mute and
// volume, the seeking trackbar, the progress timer and the graphs'
// completion events. The session moves the channels; the window shows
// where they are.
#include <QCheckBox>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include "player/mainwindow/control_ids.h"
#include "player/mainwindow/korvo_media_player_dlg.h"
#include "player/mainwindow/resource_images.h"
#include "player/mainwindow/volume_scale.h"
#include "player/mainwindow/window_messages.h"

using namespace korvo::mainwindow;

namespace {

constexpr int kProgressTimer = 0;
constexpr int kReenableTimer = 2;
constexpr int kVolumeRange = 10000;

}  // namespace

bool CKorvoMediaPlayerDlg::IsChecked(int id) const {
    auto* box = qobject_cast<QCheckBox*>(GetDlgItem(id));
    return box != nullptr && box->isChecked();
}

void CKorvoMediaPlayerDlg::SetChecked(int id, bool checked) {
    if (auto* box = qobject_cast<QCheckBox*>(GetDlgItem(id))) box->setChecked(checked);
}

void CKorvoMediaPlayerDlg::EnableControl(int id, bool enabled) {
    if (QWidget* control = GetDlgItem(id)) control->setEnabled(enabled);
}

void CKorvoMediaPlayerDlg::OnPlay() {
    m_session->Play();
    ShowSessionState();
}

void CKorvoMediaPlayerDlg::OnPause() {
    if (!m_session->HasCurrentFile()) return;
    m_session->Pause();
    ShowSessionState();
    EnableControl(kIdcTrackbar, true);
}

void CKorvoMediaPlayerDlg::OnStop() {
    if (!m_session->HasCurrentFile()) return;
    m_session->Stop();
    ShowSessionState();
    EnableControl(kIdcTrackbar, true);
}

void CKorvoMediaPlayerDlg::OnReplay() {
    m_session->Replay();
    ShowSessionState();
}

void CKorvoMediaPlayerDlg::OnMute() {
    bool muted = false;
    if (!m_session->ToggleMute(muted)) return;
    RememberSound(m_settings.volumePosition, muted);
    if (auto* button = qobject_cast<QPushButton*>(GetDlgItem(kIdcMute)))
        button->setIcon(LoadIconResource(muted ? kIconMuted : kIconSound));
}

// A dragged thumb sends a stream of moves; four channels cannot seek that
// fast. The latest position wins: it is taken when the window is next idle,
// so the picture follows the thumb without a backlog.
void CKorvoMediaPlayerDlg::OnHScroll(QSlider* bar) {
    const int id = bar->objectName().toInt();
    if (id == kIdcVolume) {
        m_session->SetVolume(VolumeLevelAt(bar->sliderPosition(), kVolumeRange));
        RememberSound(bar->sliderPosition(), m_settings.muted);
        return;
    }
    if (id != kIdcTrackbar) return;
    Shown().SetTrackbar(bar->sliderPosition());
    const bool idle = m_pendingSeek < 0;
    m_pendingSeek = bar->sliderPosition();
    if (idle) QTimer::singleShot(0, this, [this] { SeekToTrackbar(); });
}

void CKorvoMediaPlayerDlg::SeekToTrackbar() {
    const int p = m_pendingSeek;
    m_pendingSeek = -1;
    if (p < 0) return;
    m_session->SeekTo(Shown().SecondsAt(p));
    ShowSessionState();
}

void CKorvoMediaPlayerDlg::OnTimer(int id) {
    if (id == kReenableTimer) {
        KillTimer(kReenableTimer);
        const int current = Files().Current();
        EnableControl(kIdcPrev, current != 0);
        EnableControl(kIdcNext, current != Files().Count() - 1 || current == 0);
        return;
    }
    if (id != kProgressTimer) return;
    // The thumb the user holds is not taken from under the mouse.
    auto* bar = qobject_cast<QSlider*>(GetDlgItem(kIdcTrackbar));
    const bool held = bar != nullptr && bar->isSliderDown();
    m_session->Tick(held || m_pendingSeek >= 0);
    ShowSessionState();
}

long CKorvoMediaPlayerDlg::OnGraphNotify(long tag) {
    if (tag == kAviExportTag) OnAviGraphNotify();
    const bool wasRunning = Shown().Running() != 0;
    m_session->ProcessGraphEvents();
    CheckSoundOutput();
    if (wasRunning && Shown().Running() == 0) EnableControl(kIdcTrackbar, true);
    ShowSessionState();
    return 0;
}

void CKorvoMediaPlayerDlg::AttachChannel(ChannelGraph* graph, int slot, int channel) {
    Shown().Attach(graph, slot, channel);
    ShowSessionState();
}

void CKorvoMediaPlayerDlg::DetachSingleChannel() {
    Shown().Detach(0);
    Shown().SetChecked(0, false);
    Shown().SetTrackbar(0);
    ShowSessionState();
}
