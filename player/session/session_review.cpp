// One speed for every shown channel and the sound, and frame steps while
// nothing plays. A speed change is one seek of every graph at the current
// position, so the set restarts together and stays in step. A step goes to
// the next (or previous) picture of any shown channel on the recording's
// clock; every shown channel and the sound go to that picture's time.
#include "player/session/playback_session.h"

namespace korvo::session {

bool PlaybackSession::SetSpeedIndex(int index) {
    if (!m_shown.SetSpeedIndex(index)) return false;
    if (!HasCurrentFile()) return true;
    const double at = CurrentSeconds();
    const double speed = m_shown.Speed();
    const RecordingClock& clock = m_shown.Clock();
    m_shown.ForEachShown(
        [&](int channel, ChannelGraph& graph) { graph.SetRate(speed, clock.FileTime(channel, at)); });
    if (m_shown.SoundChecked() && m_shown.Sound() != nullptr)
        m_shown.Sound()->SetRate(speed, clock.SoundFileTime(at));
    return true;
}

// The nearest picture after (or before) recording time `from` among the
// shown channels; false when no channel has one.
bool PlaybackSession::AdjacentPicture(double from, bool forward, double& target) const {
    const RecordingClock& clock = m_shown.Clock();
    bool found = false;
    m_shown.ForEachShown([&](int channel, ChannelGraph& graph) {
        const double file = clock.FileTime(channel, from);
        double picture = 0.0;
        if (file < 0.0) {
            // The camera has not started: its first picture, at its file's
            // time 0, is the next one.
            if (!forward) return;
        } else if (!graph.AdjacentPictureSeconds(file, forward, picture)) {
            return;
        }
        const double at = clock.RecordingTime(channel, picture);
        if (!found || (forward ? at < target : at > target)) target = at;
        found = true;
    });
    return found;
}

bool PlaybackSession::StepFrame(bool forward) {
    if (!HasCurrentFile() || m_shown.Running() != 0) return false;
    // Repeated steps go on from the last one's picture, whether or not the
    // graphs have shown it yet.
    const double from = m_shown.StepTime() >= 0.0 ? m_shown.StepTime() : CurrentSeconds();
    double target = 0.0;
    if (!AdjacentPicture(from, forward, target)) return false;
    SeekTo(target);
    m_shown.SetStepTime(target);
    if (m_shown.TotalTime() > 0.0f) m_shown.SetTrackbar(m_shown.PositionOf(target));
    return true;
}

}  // namespace korvo::session
