// The activity timeline under the trackbar and the range marked with `i`
// and `o` on it. Both follow the open recording on their own: a light
// timer hands them what changed, so the handlers of the specified
// behaviour need not know about them.
#include <QSlider>
#include <QTimer>
#include <algorithm>

#include "player/mainwindow/activity_strips.h"
#include "player/mainwindow/control_ids.h"
#include "player/mainwindow/korvo_media_player_dlg.h"
#include "player/mainwindow/range_marks.h"

using namespace korvo::mainwindow;
using korvo::mainwindow::ActivityStrips;
using korvo::mainwindow::RangeMarks;

namespace {

constexpr int kRefreshMs = 200;

}  // namespace

void CKorvoMediaPlayerDlg::CreateTimeline() {
    auto* bar = qobject_cast<QSlider*>(GetDlgItem(kIdcTrackbar));
    if (bar == nullptr) return;
    m_rangeMarks = new RangeMarks(bar);
    m_rangeMarks->setObjectName(QStringLiteral("range-marks"));
    m_strips = new ActivityStrips(bar);  // above the marks: it takes the clicks
    m_strips->setObjectName(QStringLiteral("activity-strips"));
    m_strips->OnSeek([this](double seconds) { OnTimelineSeek(seconds); });
    auto* refresh = new QTimer(this);
    connect(refresh, &QTimer::timeout, this, [this] { RefreshTimeline(); });
    refresh->start(kRefreshMs);
}

void CKorvoMediaPlayerDlg::RefreshTimeline() {
    if (m_strips == nullptr || m_rangeMarks == nullptr) return;
    const Recording* recording = m_session->HasCurrentFile() ? m_session->Current() : nullptr;
    // Marks belong to the recording they were made on.
    if (recording != m_timelineRecording) m_range = {};
    m_timelineRecording = recording;
    const double total = static_cast<double>(Shown().TotalTime());
    m_strips->Show(recording != nullptr ? &recording->activity : nullptr, total);
    m_rangeMarks->Show(m_range.inSeconds, m_range.outSeconds, total);
}

// The strips paint from the open recording's figures: they let go of them
// before the recording goes, and the marks go with it.
void CKorvoMediaPlayerDlg::ForgetTimeline() {
    if (m_strips != nullptr) m_strips->Show(nullptr, 0.0);
    m_timelineRecording = nullptr;
    m_range = {};
    if (m_rangeMarks != nullptr) m_rangeMarks->Show(m_range.inSeconds, m_range.outSeconds, 0.0);
}

void CKorvoMediaPlayerDlg::OnTimelineSeek(double seconds) {
    if (m_busy) return;
    if (m_session->SeekAlong(seconds)) ShowSessionState();
}

void CKorvoMediaPlayerDlg::MarkRangeStart() {
    if (!m_session->HasCurrentFile()) return;
    RefreshTimeline();
    m_range.inSeconds = Shown().CurTime();
    if (m_range.outSeconds <= m_range.inSeconds) m_range.outSeconds = -1.0;
    RefreshTimeline();
}

void CKorvoMediaPlayerDlg::MarkRangeEnd() {
    if (!m_session->HasCurrentFile()) return;
    RefreshTimeline();
    m_range.outSeconds = Shown().CurTime();
    if (m_range.inSeconds >= m_range.outSeconds) m_range.inSeconds = -1.0;
    RefreshTimeline();
}
