// "Next activity" and "Previous activity" (Ctrl+Right, Ctrl+Left): the
// set goes to where the nearest stretch of activity of a shown channel
// begins, measured from the time the window shows, through the same seek
// as Left and Right, and keeps playing or stays paused as it was. The
// status area names the channel, or says that there is no stretch further
// on.
#include "player/mainwindow/korvo_media_player_dlg.h"
#include "player/session/activity_jumps.h"

namespace {

QString Seconds(double seconds) {
    return QStringLiteral("%1 s").arg(seconds, 0, 'f', 1);
}

// The channels whose boxes are on (bit i: channel i).
std::uint8_t ShownMask(const korvo::session::ShownChannels& shown) {
    std::uint8_t mask = 0;
    for (int i = 0; i < korvo::session::kChannels; ++i)
        if (shown.Checked(i) && shown.Present(i)) mask |= static_cast<std::uint8_t>(1u << i);
    return mask;
}

QString NoneFurther(bool forward, double from) {
    return (forward ? QStringLiteral("No more activity after %1 in the shown channels")
                    : QStringLiteral("No activity before %1 in the shown channels"))
        .arg(Seconds(from));
}

}  // namespace

void CKorvoMediaPlayerDlg::JumpToActivity(bool forward) {
    const Recording* recording = m_session->HasCurrentFile() ? m_session->Current() : nullptr;
    if (recording == nullptr) return;
    const std::uint8_t shown = ShownMask(Shown());
    const double from = static_cast<double>(Shown().CurTime());
    korvo::session::ActivityJump to;
    const bool found = forward
                           ? korvo::session::NextActivity(recording->activity, shown, from, to)
                           : korvo::session::PreviousActivity(recording->activity, shown, from, to);
    if (!found) return ShowStatus(NoneFurther(forward, from));
    m_session->SeekAlong(to.seconds);
    ShowStatus(QStringLiteral("Activity in channel %1 from %2")
                   .arg(to.channel + 1)
                   .arg(Seconds(to.seconds)));
}
