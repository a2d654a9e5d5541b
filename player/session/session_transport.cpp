// Play, Pause, Stop, Replay, seeking and the progress of the shown
// channels and the sound.
#include <algorithm>

#include "player/session/playback_session.h"

namespace korvo::session {
namespace {

constexpr int kGraphCompleted = 2;

}  // namespace

void PlaybackSession::Play() {
    if (!HasCurrentFile()) return;
    const double t = m_shown.ResumeSeconds();
    m_shown.EndStepping();
    for (int i = 0; i < kChannels; ++i) {
        ChannelGraph* graph = m_shown.GraphOf(i);
        if (m_shown.Checked(i) && graph != nullptr) {
            graph->SeekToSeconds(t);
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
        graph.SeekToSeconds(t);
        m_shown.SetRunning(m_shown.SlotOf(channel), false);
        m_shown.EnableBox(channel, true);
    });
    if (m_shown.SoundChecked() && m_shown.Sound() != nullptr) {
        m_shown.Sound()->Pause();
        m_shown.Sound()->SeekToSeconds(t);
    }
}

void PlaybackSession::Stop() {
    if (!HasCurrentFile()) return;
    m_shown.EndStepping();
    m_shown.ForEachShown([&](int channel, ChannelGraph& graph) {
        graph.SeekToSeconds(0.0);
        graph.Stop();
        m_shown.SetTrackbar(0);
        m_shown.EnableBox(channel, true);
        m_shown.SetCurTime(0.0);
        m_shown.SetRunning(m_shown.SlotOf(channel), false);
    });
    if (m_shown.SoundChecked() && m_shown.Sound() != nullptr) {
        m_shown.Sound()->SeekToSeconds(0.0);
        m_shown.Sound()->Stop();
    }
}

void PlaybackSession::Replay() {
    if (!HasCurrentFile()) return;
    m_shown.EndStepping();
    m_shown.ForEachShown([&](int channel, ChannelGraph& graph) {
        graph.SeekToSeconds(0.0);
        graph.Run();
        m_shown.SetRunning(m_shown.SlotOf(channel), true);
    });
    if (m_shown.SoundChecked() && m_shown.Sound() != nullptr) {
        m_shown.Sound()->SeekToSeconds(0.0);
        m_shown.Sound()->Run();
    }
}

void PlaybackSession::SeekTo(double seconds) {
    m_shown.EndStepping();
    m_shown.ForEachShown([&](int, ChannelGraph& graph) { graph.SeekToSeconds(seconds); });
    if (m_shown.SoundChecked() && m_shown.Sound() != nullptr) m_shown.Sound()->SeekToSeconds(seconds);
    m_shown.SetCurTime(seconds);
}

void PlaybackSession::SeekShownToPosition(int position) {
    const double t = m_shown.SecondsAt(position);
    m_shown.EndStepping();
    m_shown.ForEachShown([&](int, ChannelGraph& graph) { graph.SeekToSeconds(t); });
}

bool PlaybackSession::SeekAlong(double seconds) {
    const double total = static_cast<double>(m_shown.TotalTime());
    if (!HasCurrentFile() || total <= 0.0) return false;
    const double target = std::clamp(seconds, 0.0, total);
    m_shown.SetTrackbar(m_shown.PositionOf(target));
    SeekTo(target);
    return true;
}

void PlaybackSession::Tick(bool thumbBusy) {
    if (m_shown.Running() != 0) {
        double position = 0.0;
        ChannelGraph* lowest = m_shown.SlotGraph(m_shown.LowestRunningSlot());
        if (lowest == nullptr || !lowest->GetPositionSeconds(position)) position = 0.0;
        m_shown.SetCurTime(position);
        if (m_shown.TotalTime() > 0.0f && !thumbBusy) m_shown.SetTrackbar(m_shown.PositionOf(position));
    }
    if (m_shown.Running() == 0) {
        for (int i = 0; i < kChannels; ++i) m_shown.EnableBox(i, m_shown.InView(i) && HasCurrentFile());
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
                m_shown.Sound()->SeekToSeconds(0.0);
                m_shown.Sound()->Stop();
            }
        }
    }
}

// Running, the set stands where the progress display reads it; paused, at
// the stepped picture or where the last seek put the lowest shown channel.
double PlaybackSession::CurrentSeconds() const {
    if (m_shown.StepTime() >= 0.0 && m_shown.Running() == 0) return m_shown.StepTime();
    ChannelGraph* lowest = nullptr;
    if (m_shown.Running() != 0) lowest = m_shown.SlotGraph(m_shown.LowestRunningSlot());
    if (lowest == nullptr) lowest = m_shown.LowestShown();
    double at = 0.0;
    if (lowest != nullptr && lowest->GetPositionSeconds(at)) return at;
    return static_cast<double>(m_shown.CurTime());
}

}  // namespace korvo::session
