// "Export range": the range marked with `i` and `o`, of every selected
// channel, through the AVI export's run (progress, Cancel and report), as
// AVI files or as channel files of the recording's format; each channel's
// file begins at its key picture at or before the range's start so that it
// begins with a whole picture, and ends before the range's end.
#include <cmath>

#include "platform/message_box.h"
#include "player/mainwindow/korvo_media_player_dlg.h"
#include "player/mainwindow/program_strings.h"
#include "player/mainwindow/range_target_chooser.h"
#include "player/playback/naming/capture_names.h"

using korvo::mainwindow::kProgramName;

namespace {

constexpr std::uint64_t kNsPerMs = 1000000;

std::int64_t Milliseconds(double seconds) {
    return static_cast<std::int64_t>(std::llround(seconds * 1000.0));
}

}  // namespace

void CKorvoMediaPlayerDlg::OnExportRange() {
    if (!m_session->HasCurrentFile() || m_busy) return;
    RefreshTimeline();
    if (m_range.inSeconds < 0.0 || m_range.outSeconds <= m_range.inSeconds) {
        korvo::platform::ShowMessage(
            "Mark the range first: press i at its start and o at its end.", kProgramName);
        return;
    }
    const Recording* recording = m_session->Current();
    if (recording == nullptr || recording->activity.Empty()) {
        korvo::platform::ShowMessage(
            "A range can be exported from a recording that was split into channels.",
            kProgramName);
        return;
    }
    if (m_aviRun) return;
    const ExportSpan span = m_range;
    const korvo::mainwindow::RangeTarget target = korvo::mainwindow::CurrentRangeTargetChooser()(
        this, korvo::playback::CaptureStamp(korvo::playback::CaptureClock::now()));
    BeginExport(target.path, &span, target.format == korvo::mainwindow::RangeFormat::ChannelFile);
}

// The range is marked in recording time; each channel's file counts from
// its own first picture, which comes later for a camera that started late.
bool CKorvoMediaPlayerDlg::ChannelSpan(int channel, const ExportSpan& span,
                                       std::uint64_t& startNs, std::uint64_t& stopNs) {
    const Recording* recording = m_session->Current();
    if (recording == nullptr || channel < 0 || channel > 3) return false;
    double in = 0.0;
    double out = 0.0;
    if (!Shown().Clock().FileSpan(channel, span.inSeconds, span.outSeconds, in, out)) return false;
    const std::int64_t key = recording->activity.channels[channel].KeyAtOrBefore(Milliseconds(in));
    if (key < 0) return false;
    startNs = static_cast<std::uint64_t>(key) * kNsPerMs;
    stopNs = static_cast<std::uint64_t>(Milliseconds(out)) * kNsPerMs;
    return stopNs > startNs;
}

bool CKorvoMediaPlayerDlg::ChannelSpanMs(int channel, const ExportSpan& span,
                                         std::int64_t& startMs, std::int64_t& endMs) const {
    double in = 0.0;
    double out = 0.0;
    if (!m_session->Shown().Clock().FileSpan(channel, span.inSeconds, span.outSeconds, in, out))
        return false;
    startMs = Milliseconds(in);
    // As in the AVI files, a picture at the range's end is not part of it.
    endMs = Milliseconds(out) - 1;
    return startMs >= 0 && endMs >= startMs;
}
