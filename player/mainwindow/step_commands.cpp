// Frame steps while nothing plays: `.` one picture on, `,` one back. The
// lowest shown channel's pictures set the pace; every shown channel and
// the sound go to that picture's time, and the time shows to the
// millisecond until the set plays or is sought elsewhere.
#include <QLabel>

#include "player/mainwindow/korvo_media_player_dlg.h"

namespace {

constexpr int kCurrentTime = 1027;
constexpr int kTrackbarRange = 1000;

}  // namespace

void CKorvoMediaPlayerDlg::StepFrame(bool forward) {
    if (m_currentFile == -1 || m_runningMask != 0) return;
    ChannelGraph* lowest = nullptr;
    for (int i = 0; i < 4 && lowest == nullptr; ++i) {
        if (IsChecked(1021 + i)) lowest = m_slotGraph[SlotOf(i)];
    }
    double target = 0.0;
    // Repeated steps go on from the last one's picture, whether or not the
    // graph has shown it yet.
    if (lowest == nullptr || !lowest->AdjacentPictureSeconds(m_stepTime, forward, target)) return;
    SeekShownTo(target);
    m_stepTime = target;
    if (m_totalTime > 0.0f) SetTrackbar(static_cast<int>(target * kTrackbarRange / m_totalTime));
    UpdateData(false);
}

double CKorvoMediaPlayerDlg::ResumeSeconds() const {
    return m_stepTime >= 0.0 ? m_stepTime : TrackbarSeconds();
}

void CKorvoMediaPlayerDlg::EndStepping() {
    m_stepTime = -1.0;
}

void CKorvoMediaPlayerDlg::ShowSteppedTime() {
    auto* time = qobject_cast<QLabel*>(GetDlgItem(kCurrentTime));
    if (m_stepTime >= 0.0 && time != nullptr) time->setText(QString::number(m_stepTime, 'f', 3));
}
