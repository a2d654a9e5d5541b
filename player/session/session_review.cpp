// One speed for every shown channel and the sound, and frame steps while
// nothing plays. A speed change is one seek of every graph at the current
// position, so the set restarts together and stays in step. A step goes to
// the next or previous picture of the lowest shown channel; every shown
// channel and the sound go to that picture's time.
#include "player/session/playback_session.h"

namespace korvo::session {

bool PlaybackSession::SetSpeedIndex(int index) {
    if (!m_shown.SetSpeedIndex(index)) return false;
    if (!HasCurrentFile()) return true;
    const double at = CurrentSeconds();
    const double speed = m_shown.Speed();
    m_shown.ForEachShown([&](int, ChannelGraph& graph) { graph.SetRate(speed, at); });
    if (m_shown.SoundChecked() && m_shown.Sound() != nullptr) m_shown.Sound()->SetRate(speed, at);
    return true;
}

bool PlaybackSession::StepFrame(bool forward) {
    if (!HasCurrentFile() || m_shown.Running() != 0) return false;
    ChannelGraph* lowest = m_shown.LowestShown();
    double target = 0.0;
    // Repeated steps go on from the last one's picture, whether or not the
    // graph has shown it yet.
    if (lowest == nullptr || !lowest->AdjacentPictureSeconds(m_shown.StepTime(), forward, target))
        return false;
    SeekTo(target);
    m_shown.SetStepTime(target);
    if (m_shown.TotalTime() > 0.0f) m_shown.SetTrackbar(m_shown.PositionOf(target));
    return true;
}

}  // namespace korvo::session
