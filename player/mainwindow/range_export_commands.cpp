// "Export range": the range marked with `i` and `o`, of every selected
// channel, through the AVI export (the same target, progress, Cancel and
// report), each channel's file cut at its key picture at or before the
// range's start so that it begins with a whole picture.
#include <cmath>

#include "platform/message_box.h"
#include "player/mainwindow/korvo_media_player_dlg.h"
#include "player/mainwindow/program_strings.h"

using korvo::mainwindow::kProgramName;

namespace {

constexpr std::uint64_t kNsPerMs = 1000000;

std::int64_t Milliseconds(double seconds) {
    return static_cast<std::int64_t>(std::llround(seconds * 1000.0));
}

}  // namespace

void CKorvoMediaPlayerDlg::OnExportRange() {
    if (m_currentFile == -1 || m_busy) return;
    RefreshTimeline();
    if (m_range.inSeconds < 0.0 || m_range.outSeconds <= m_range.inSeconds) {
        korvo::platform::ShowMessage(
            "Mark the range first: press i at its start and o at its end.", kProgramName);
        return;
    }
    const Recording* recording = CurrentRecording();
    if (recording == nullptr || recording->activity.Empty()) {
        korvo::platform::ShowMessage(
            "A range can be exported from a recording that was split into channels.",
            kProgramName);
        return;
    }
    const ExportSpan span = m_range;
    BeginAviExport(&span);
}

bool CKorvoMediaPlayerDlg::ChannelSpan(int channel, const ExportSpan& span,
                                       std::uint64_t& startNs, std::uint64_t& stopNs) {
    const Recording* recording = CurrentRecording();
    if (recording == nullptr || channel < 0 || channel > 3) return false;
    const std::int64_t key =
        recording->activity.channels[channel].KeyAtOrBefore(Milliseconds(span.inSeconds));
    if (key < 0) return false;
    startNs = static_cast<std::uint64_t>(key) * kNsPerMs;
    stopNs = static_cast<std::uint64_t>(Milliseconds(span.outSeconds)) * kNsPerMs;
    return stopNs > startNs;
}
