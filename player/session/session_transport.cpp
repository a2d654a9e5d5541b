// Play, Pause, Stop, Replay, seeking and the progress of the shown
// channels and the sound, all in recording time: each graph is sent to
// that time as its own file counts it.
#include <algorithm>
#include <cmath>

#include "player/session/playback_session.h"

namespace korvo::session {
namespace {

constexpr int kGraphCompleted = 2;
// Sound and pictures further apart than this on this many progress ticks
// on which the sound moved (100 ms each) are put back in step. A sound
// output reports its position in the pieces its server takes (seen up to
// 0.44 s on a busy machine), so between two pieces the sound reads up to
// that far behind: only a sound behind over more than one piece is out of
// step.
constexpr double kSoundApartSeconds = 0.1;
constexpr int kSoundApartTicks = 6;
// A sound put back has started once it moved this far; it is waited for
// that at most this many progress ticks.
constexpr double kSoundMovedSeconds = 0.01;
constexpr int kSoundStartTicks = 50;

}  // namespace

void PlaybackSession::Play() {
    if (!HasCurrentFile()) return;
    const double t = m_shown.ResumeSeconds();
    m_shown.EndStepping();
    for (int i = 0; i < kChannels; ++i) {
        ChannelGraph* graph = m_shown.GraphOf(i);
        if (m_shown.Checked(i) && graph != nullptr) {
            m_shown.SeekChannel(i, *graph, t);
            graph->Run();
            m_shown.SetRunning(m_shown.SlotOf(i), true);
        }
        if (m_shown.InView(i)) m_shown.EnableBox(i, false);
    }
    if (m_shown.SoundChecked() && m_shown.Sound() != nullptr) m_shown.Sound()->Run();
}

void PlaybackSession::Pause() {
    if (!HasCurrentFile()) return;
    const double t = m_shown.ResumeSeconds();
    m_shown.ForEachShown([&](int channel, ChannelGraph& graph) {
        graph.Pause();
        m_shown.SeekChannel(channel, graph, t);
        m_shown.SetRunning(m_shown.SlotOf(channel), false);
        m_shown.EnableBox(channel, true);
    });
    if (m_shown.SoundChecked() && m_shown.Sound() != nullptr) {
        m_shown.Sound()->Pause();
        m_shown.SeekSound(t);
    }
}

void PlaybackSession::Stop() {
    if (!HasCurrentFile()) return;
    m_shown.EndStepping();
    m_shown.ForEachShown([&](int channel, ChannelGraph& graph) {
        m_shown.SeekChannel(channel, graph, 0.0);
        graph.Stop();
        m_shown.SetTrackbar(0);
        m_shown.EnableBox(channel, true);
        m_shown.SetCurTime(0.0);
        m_shown.SetRunning(m_shown.SlotOf(channel), false);
    });
    if (m_shown.SoundChecked() && m_shown.Sound() != nullptr) {
        m_shown.SeekSound(0.0);
        m_shown.Sound()->Stop();
    }
}

void PlaybackSession::Replay() {
    if (!HasCurrentFile()) return;
    m_shown.EndStepping();
    m_shown.ForEachShown([&](int channel, ChannelGraph& graph) {
        m_shown.SeekChannel(channel, graph, 0.0);
        graph.Run();
        m_shown.SetRunning(m_shown.SlotOf(channel), true);
    });
    if (m_shown.SoundChecked() && m_shown.Sound() != nullptr) {
        m_shown.SeekSound(0.0);
        m_shown.Sound()->Run();
    }
}

void PlaybackSession::SeekTo(double seconds) {
    m_shown.EndStepping();
    m_soundPutBackTo = -1.0;
    m_soundLastHeard = -1.0;
    m_shown.ForEachShown(
        [&](int channel, ChannelGraph& graph) { m_shown.SeekChannel(channel, graph, seconds); });
    if (m_shown.SoundChecked()) m_shown.SeekSound(seconds);
    m_shown.SetCurTime(seconds);
}

void PlaybackSession::SeekShownToPosition(int position) {
    const double t = m_shown.SecondsAt(position);
    m_shown.EndStepping();
    m_shown.ForEachShown(
        [&](int channel, ChannelGraph& graph) { m_shown.SeekChannel(channel, graph, t); });
}

bool PlaybackSession::SeekAlong(double seconds) {
    const double total = static_cast<double>(m_shown.TotalTime());
    if (!HasCurrentFile() || total <= 0.0) return false;
    if (seconds > total) {
        EndAtLastPictures();
        return true;
    }
    const double target = std::clamp(seconds, 0.0, total);
    m_shown.SetTrackbar(m_shown.PositionOf(target));
    SeekTo(target);
    return true;
}

// Past the end the set stands as at the end of playback: every shown
// channel on its last picture, nothing running, the sound stopped at its
// start, the trackbar and the time back at 0.
void PlaybackSession::EndAtLastPictures() {
    m_shown.EndStepping();
    m_shown.ForEachShown([&](int channel, ChannelGraph& graph) {
        graph.Pause();
        graph.SeekToSeconds(m_shown.Clock().LastPicture(channel, graph.mDuration));
        m_shown.SetRunning(m_shown.SlotOf(channel), false);
    });
    m_shown.SetTrackbar(0);
    m_shown.SetCurTime(0.0);
    if (m_shown.Sound() != nullptr) {
        m_shown.SeekSound(0.0);
        m_shown.Sound()->Stop();
    }
}

void PlaybackSession::Tick(bool thumbBusy) {
    if (m_shown.Running() != 0) {
        double position = 0.0;
        const int slot = m_shown.LowestRunningSlot();
        ChannelGraph* lowest = m_shown.SlotGraph(slot);
        if (lowest == nullptr ||
            !m_shown.ChannelSeconds(m_shown.ChannelOfSlot(slot), *lowest, position))
            position = 0.0;
        m_shown.SetCurTime(position);
        if (m_shown.TotalTime() > 0.0f && !thumbBusy)
            m_shown.SetTrackbar(m_shown.PositionOf(position));
        if (lowest != nullptr) KeepSoundInStep(position);
    }
    if (m_shown.Running() == 0) {
        for (int i = 0; i < kChannels; ++i)
            m_shown.EnableBox(i, m_shown.InView(i) && HasCurrentFile());
    }
}

void PlaybackSession::ProcessGraphEvents() {
    for (int s = 0; s < kChannels; ++s) {
        ChannelGraph* graph = m_shown.SlotGraph(s);
        if (graph == nullptr || graph->ProcessGraphEvents() != kGraphCompleted) continue;
        const bool wasRunning = m_shown.Running() != 0;
        m_shown.SetRunning(s, false);
        if (wasRunning && m_shown.Running() == 0) {
            m_shown.SetTrackbar(0);
            m_shown.SetCurTime(0.0);
            if (m_shown.Sound() != nullptr) {
                m_shown.SeekSound(0.0);
                m_shown.Sound()->Stop();
            }
        }
    }
}

// Running, the set stands where the progress display reads it; paused, at
// the stepped picture or where the last seek put the lowest shown channel.
double PlaybackSession::CurrentSeconds() const {
    if (m_shown.StepTime() >= 0.0 && m_shown.Running() == 0) return m_shown.StepTime();
    int channel = -1;
    if (m_shown.Running() != 0) channel = m_shown.ChannelOfSlot(m_shown.LowestRunningSlot());
    if (channel < 0 || m_shown.GraphOf(channel) == nullptr) channel = m_shown.LowestShownChannel();
    double at = 0.0;
    ChannelGraph* graph = channel >= 0 ? m_shown.GraphOf(channel) : nullptr;
    if (graph != nullptr && m_shown.ChannelSeconds(channel, *graph, at)) return at;
    return static_cast<double>(m_shown.CurTime());
}

// A sound output can stall (a sound server that has just come back, a
// machine too busy to feed it) and then plays behind the pictures for
// good. Found apart from them long enough, the sound is put back where
// the pictures are; it joins them at the group's next start.
//
// The output plays a sound put back only once it has filled again, which
// on a busy machine takes longer than the ticks above: until the sound
// moves it is not judged, or it would be put back again and again and
// never heard.
//
// Only a sound that plays behind is put back. One that stands still waits
// for its output (a freshly opened output of a busy sound server can hold
// it up for a second or two); the sink drops what has come too late
// meanwhile and rejoins the pictures by itself. Put back then, it would
// only begin to wait anew: on a busy two-core machine the sound was put
// back every 0.8 s and never heard.
void PlaybackSession::KeepSoundInStep(double pictures) {
    ChannelGraph* sound = m_shown.SoundChecked() ? m_shown.Sound() : nullptr;
    double heard = 0.0;
    if (sound == nullptr || !sound->IsRunning() || !sound->GetPositionSeconds(heard)) {
        m_soundApartTicks = 0;
        m_soundPutBackTo = -1.0;
        m_soundLastHeard = -1.0;
        return;
    }
    heard += m_shown.Clock().SoundLateness();
    const bool moving = m_soundLastHeard >= 0.0 && heard > m_soundLastHeard + kSoundMovedSeconds;
    m_soundLastHeard = heard;
    if (m_soundPutBackTo >= 0.0) {
        const bool moved = heard > m_soundPutBackTo + kSoundMovedSeconds;
        if (!moved && ++m_soundStartTicks < kSoundStartTicks) return;
        m_soundPutBackTo = -1.0;
    }
    if (std::abs(heard - pictures) < kSoundApartSeconds || heard >= m_shown.TotalTime()) {
        m_soundApartTicks = 0;
        return;
    }
    if (!moving) return;
    if (++m_soundApartTicks < kSoundApartTicks) return;
    m_soundApartTicks = 0;
    m_soundStartTicks = 0;
    m_soundPutBackTo = pictures;
    sound->Pause();
    m_shown.SeekSound(pictures);
    sound->Run();
}

}  // namespace korvo::session
