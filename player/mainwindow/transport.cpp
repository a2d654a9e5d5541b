// Transport controls and progress: Play, Pause, Stop, Replay, the seeking
// trackbar, the progress timer and the graphs' completion events.
#include <QCheckBox>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <bit>

#include "player/mainwindow/korvo_media_player_dlg.h"
#include "player/mainwindow/window_messages.h"
#include "player/mainwindow/resource_images.h"

using namespace korvo::mainwindow;

namespace {

constexpr int kProgressTimer = 0;
constexpr int kReenableTimer = 2;
constexpr long kSilence = -10000;
constexpr int kTrackbarRange = 1000;
constexpr int kVolumeRange = 10000;
constexpr int kGraphCompleted = 2;

}  // namespace

// Channel i's display slot: the working channels below it.
int CKorvoMediaPlayerDlg::SlotOf(int channel) const {
    return std::popcount(static_cast<unsigned>(m_channelMask & ((1u << channel) - 1u)));
}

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

void CKorvoMediaPlayerDlg::SetTrackbar(int position) {
    if (auto* bar = qobject_cast<QSlider*>(GetDlgItem(1029))) {
        const QSignalBlocker quiet(bar);
        bar->setValue(position);
    }
}

int CKorvoMediaPlayerDlg::TrackbarPosition() const {
    auto* bar = qobject_cast<QSlider*>(GetDlgItem(1029));
    return bar != nullptr ? bar->value() : 0;
}

// The trackbar stands for a share of the longest shown channel.
double CKorvoMediaPlayerDlg::TrackbarSeconds() const {
    return static_cast<double>(m_totalTime * static_cast<float>(TrackbarPosition())) / 1000.0;
}

void CKorvoMediaPlayerDlg::OnPlay() {
    if (m_currentFile == -1) return;
    const double t = ResumeSeconds();
    EndStepping();
    for (int i = 0; i < 4; ++i) {
        ChannelGraph* graph = m_slotGraph[SlotOf(i)];
        if (IsChecked(1021 + i) && graph != nullptr) {
            graph->SeekToSeconds(t);
            graph->Run();
            m_runningMask |= static_cast<std::uint8_t>(1u << SlotOf(i));
        }
        if (m_slotShown[i]) EnableControl(1021 + i, false);
    }
    if (IsChecked(1025) && m_audioGraph != nullptr) m_audioGraph->Run();
}

void CKorvoMediaPlayerDlg::OnPause() {
    if (m_currentFile == -1) return;
    const double t = ResumeSeconds();
    for (int i = 0; i < 4; ++i) {
        ChannelGraph* graph = m_slotGraph[SlotOf(i)];
        if (!IsChecked(1021 + i) || graph == nullptr) continue;
        graph->Pause();
        graph->SeekToSeconds(t);
        m_runningMask &= static_cast<std::uint8_t>(~(1u << SlotOf(i)));
        EnableControl(1021 + i, true);
        UpdateData(false);
    }
    if (IsChecked(1025) && m_audioGraph != nullptr) {
        m_audioGraph->Pause();
        m_audioGraph->SeekToSeconds(t);
        UpdateData(false);
    }
    EnableControl(1029, true);
}

void CKorvoMediaPlayerDlg::OnStop() {
    if (m_currentFile == -1) return;
    EndStepping();
    for (int i = 0; i < 4; ++i) {
        ChannelGraph* graph = m_slotGraph[SlotOf(i)];
        if (!IsChecked(1021 + i) || graph == nullptr) continue;
        graph->SeekToSeconds(0.0);
        graph->Stop();
        SetTrackbar(0);
        EnableControl(1021 + i, true);
        m_curTime = 0.0f;
        UpdateData(false);
        m_runningMask &= static_cast<std::uint8_t>(~(1u << SlotOf(i)));
    }
    if (IsChecked(1025) && m_audioGraph != nullptr) {
        m_audioGraph->SeekToSeconds(0.0);
        m_audioGraph->Stop();
        UpdateData(false);
    }
    EnableControl(1029, true);
}

void CKorvoMediaPlayerDlg::OnReplay() {
    if (m_currentFile == -1) return;
    EndStepping();
    for (int i = 0; i < 4; ++i) {
        ChannelGraph* graph = m_slotGraph[SlotOf(i)];
        if (!IsChecked(1021 + i) || graph == nullptr) continue;
        graph->SeekToSeconds(0.0);
        graph->Run();
        m_runningMask |= static_cast<std::uint8_t>(1u << SlotOf(i));
    }
    if (IsChecked(1025) && m_audioGraph != nullptr) {
        m_audioGraph->SeekToSeconds(0.0);
        m_audioGraph->Run();
    }
}

void CKorvoMediaPlayerDlg::OnMute() {
    if (m_audioGraph == nullptr) return;
    auto* button = qobject_cast<QPushButton*>(GetDlgItem(1012));
    if (m_audioGraph->GetVolume() > kSilence) {
        if (button) button->setIcon(LoadIconResource(kIconMuted));
        m_audioGraph->SetVolume(kSilence);
    } else {
        if (button) button->setIcon(LoadIconResource(kIconSound));
        m_audioGraph->SetVolume(m_savedVolume);
    }
}

// A dragged thumb sends a stream of moves; four channels cannot seek that
// fast. The latest position wins: it is taken when the window is next idle,
// so the picture follows the thumb without a backlog.
void CKorvoMediaPlayerDlg::OnHScroll(QSlider* bar) {
    const int id = bar->objectName().toInt();
    if (id == 1034) {
        if (m_audioGraph != nullptr) {
            m_savedVolume = bar->value() - kVolumeRange;
            m_audioGraph->SetVolume(m_savedVolume);
        }
        return;
    }
    if (id != 1029) return;
    const bool idle = m_pendingSeek < 0;
    m_pendingSeek = bar->sliderPosition();
    if (idle) QTimer::singleShot(0, this, [this] { SeekToTrackbar(); });
}

void CKorvoMediaPlayerDlg::SeekToTrackbar() {
    const int p = m_pendingSeek;
    m_pendingSeek = -1;
    if (p < 0) return;
    SeekShownTo(static_cast<double>(m_totalTime * static_cast<float>(p)) / 1000.0);
}

// Every selected channel and the sound to `seconds`; the time display
// follows.
void CKorvoMediaPlayerDlg::SeekShownTo(double seconds) {
    EndStepping();
    for (int i = 0; i < 4; ++i) {
        ChannelGraph* graph = m_slotGraph[SlotOf(i)];
        if (IsChecked(1021 + i) && graph != nullptr) graph->SeekToSeconds(seconds);
    }
    if (IsChecked(1025) && m_audioGraph != nullptr) m_audioGraph->SeekToSeconds(seconds);
    m_curTime = static_cast<float>(seconds);
    UpdateData(false);
}

void CKorvoMediaPlayerDlg::OnTimer(int id) {
    if (id == kReenableTimer) {
        KillTimer(kReenableTimer);
        const int last = static_cast<int>(m_fileList.size()) - 1;
        EnableControl(1030, m_currentFile != 0);
        EnableControl(1026, m_currentFile != last || m_currentFile == 0);
        return;
    }
    if (id != kProgressTimer) return;
    if (m_runningMask != 0) {
        const int slot = std::countr_zero(static_cast<unsigned>(m_runningMask));
        double position = 0.0;
        if (m_slotGraph[slot] == nullptr || !m_slotGraph[slot]->GetPositionSeconds(position))
            position = 0.0;
        m_curTime = static_cast<float>(position);
        // The thumb the user holds is not taken from under the mouse.
        auto* bar = qobject_cast<QSlider*>(GetDlgItem(1029));
        const bool held = bar != nullptr && bar->isSliderDown();
        if (m_totalTime > 0.0f && m_pendingSeek < 0 && !held)
            SetTrackbar(static_cast<int>(position * kTrackbarRange / m_totalTime));
        UpdateData(false);
    }
    if (m_runningMask == 0) {
        for (int i = 0; i < 4; ++i) EnableControl(1021 + i, m_slotShown[i] && m_currentFile != -1);
        UpdateData(false);
    }
}

long CKorvoMediaPlayerDlg::OnGraphNotify(long tag) {
    if (tag == kAviExportTag) OnAviGraphNotify();
    for (int s = 0; s < 4; ++s) {
        ChannelGraph* graph = m_slotGraph[s];
        if (graph == nullptr || graph->ProcessGraphEvents() != kGraphCompleted) continue;
        const bool wasRunning = m_runningMask != 0;
        m_runningMask &= static_cast<std::uint8_t>(~(1u << s));
        if (wasRunning && m_runningMask == 0) {
            SetTrackbar(0);
            m_curTime = 0.0f;
            UpdateData(false);
            if (m_audioGraph != nullptr) {
                m_audioGraph->SeekToSeconds(0.0);
                m_audioGraph->Stop();
            }
            EnableControl(1029, true);
        }
    }
    return 0;
}

void CKorvoMediaPlayerDlg::AttachChannel(ChannelGraph* graph, int slot, int channel) {
    m_slotGraph[slot] = graph;
    MatchSpeed(graph);
    if (graph->HasSeeking()) {
        double seconds = 0.0;
        if (graph->mIsContainer) {
            m_slotDuration[slot] = graph->mDuration;
        } else if (graph->QueryDurationSeconds(seconds)) {
            m_slotDuration[slot] = seconds;
            graph->mDuration = seconds;
        }
    }
    if (m_totalTime < static_cast<float>(m_slotDuration[slot]))
        m_totalTime = static_cast<float>(m_slotDuration[slot]);
    EnableControl(1021 + channel, true);
    SetChecked(1021 + channel, true);
    UpdateData(false);
}

void CKorvoMediaPlayerDlg::DetachChannel(int slot) {
    ChannelGraph* graph = m_slotGraph[slot];
    if (graph == nullptr) return;
    graph->SeekToSeconds(0.0);
    graph->Stop();
    graph->FitVideoToPane(nullptr);
    for (int i = 0; i < 4; ++i) {
        if ((m_channelMask >> i & 1u) && SlotOf(i) == slot) SetChecked(1021 + i, false);
    }
    m_slotGraph[slot] = nullptr;
    if (std::all_of(m_slotGraph.begin(), m_slotGraph.end(), [](auto* g) { return g == nullptr; }))
        SetTrackbar(0);
    if (m_totalTime == static_cast<float>(m_slotDuration[slot])) {
        m_totalTime = 0.0f;
        m_slotDuration[slot] = 0.0;
        for (double duration : m_slotDuration)
            if (m_totalTime < static_cast<float>(duration)) m_totalTime = static_cast<float>(duration);
    }
    m_slotDuration[slot] = 0.0;
    m_curTime = 0.0f;
    EndStepping();
    UpdateData(false);
    m_runningMask &= static_cast<std::uint8_t>(~(1u << slot));
}

void CKorvoMediaPlayerDlg::DetachSingleChannel() {
    DetachChannel(0);
    SetChecked(1021, false);
    SetTrackbar(0);
}
