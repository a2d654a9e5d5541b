// One playback speed for every shown channel and the sound: `[` slower, `]`
// faster, Backspace normal. A change is one seek of every graph at the
// current position, so the set restarts together and stays in step; the
// speed shows beside the time.
#include <QLabel>
#include <algorithm>
#include <array>
#include <bit>

#include "player/mainwindow/korvo_media_player_dlg.h"

namespace {

constexpr std::array<double, 6> kSpeeds = {0.25, 0.5, 1.0, 2.0, 4.0, 8.0};
constexpr int kNormal = 2;
constexpr std::array<const char*, 6> kSpeedNames = {"1/4\u00d7", "1/2\u00d7", "1\u00d7",
                                                    "2\u00d7",   "4\u00d7",   "8\u00d7"};
constexpr int kTimeUnit = 1015;  // the "s" after the times
constexpr int kGap = 4;

}  // namespace

double CKorvoMediaPlayerDlg::Speed() const {
    return kSpeeds[m_speedIndex];
}

void CKorvoMediaPlayerDlg::ChangeSpeed(int steps) {
    SetSpeedIndex(std::clamp(m_speedIndex + steps, 0, static_cast<int>(kSpeeds.size()) - 1));
}

void CKorvoMediaPlayerDlg::ResetSpeed() {
    SetSpeedIndex(kNormal);
}

void CKorvoMediaPlayerDlg::SetSpeedIndex(int index) {
    if (index == m_speedIndex) return;
    m_speedIndex = index;
    ShowSpeed();
    if (m_currentFile == -1) return;
    const double at = CurrentSeconds();
    for (int i = 0; i < 4; ++i) {
        ChannelGraph* graph = m_slotGraph[SlotOf(i)];
        if (IsChecked(1021 + i) && graph != nullptr) graph->SetRate(Speed(), at);
    }
    if (IsChecked(1025) && m_audioGraph != nullptr) m_audioGraph->SetRate(Speed(), at);
}

void CKorvoMediaPlayerDlg::MatchSpeed(ChannelGraph* graph) {
    if (graph == nullptr || graph->Rate() == Speed()) return;
    double at = 0.0;
    if (!graph->GetPositionSeconds(at)) at = 0.0;
    graph->SetRate(Speed(), at);
}

// Running, the set stands where the progress display reads it; paused, at
// the stepped picture or where the last seek put the lowest shown channel.
double CKorvoMediaPlayerDlg::CurrentSeconds() {
    if (m_stepTime >= 0.0 && m_runningMask == 0) return m_stepTime;
    ChannelGraph* lowest = nullptr;
    if (m_runningMask != 0) {
        lowest = m_slotGraph[std::countr_zero(static_cast<unsigned>(m_runningMask))];
    }
    for (int i = 0; i < 4 && lowest == nullptr; ++i) {
        if (IsChecked(1021 + i)) lowest = m_slotGraph[SlotOf(i)];
    }
    double at = 0.0;
    if (lowest != nullptr && lowest->GetPositionSeconds(at)) return at;
    return static_cast<double>(m_curTime);
}

// Shown only when the speed is not the normal one.
void CKorvoMediaPlayerDlg::ShowSpeed() {
    if (m_speedText == nullptr) {
        m_speedText = new QLabel(ClientArea());
        m_speedText->setObjectName(QStringLiteral("speed"));
    }
    m_speedText->setText(QString::fromUtf8(kSpeedNames[m_speedIndex]));
    PlaceSpeedText();
    m_speedText->setVisible(m_speedIndex != kNormal);
}

void CKorvoMediaPlayerDlg::PlaceSpeedText() {
    QWidget* unit = GetDlgItem(kTimeUnit);
    if (m_speedText == nullptr || unit == nullptr) return;
    const QRect beside = unit->geometry();
    m_speedText->setGeometry(beside.right() + kGap, beside.top(), m_speedText->sizeHint().width(),
                             beside.height());
}
