// The sound of the open recording: it follows the channel it was recorded
// with, and has its own volume and mute.
#include "player/session/playback_session.h"

namespace korvo::session {
namespace {

constexpr long kSilence = -10000;

}  // namespace

// The graph may have missed speed changes while it was out of the set, so it takes the current
// speed on joining.
void PlaybackSession::AttachSound() {
    m_shown.SetSoundChecked(true);
    m_shown.MatchSpeed(m_shown.Sound());
}

// Rewinds and stops the graph, then drops only the pointer to it; the recording keeps the graph,
// and SoundFollowsChannel takes it from there when the box is ticked again.
void PlaybackSession::DetachSound() {
    m_shown.SetSoundChecked(false);
    ChannelGraph* sound = m_shown.Sound();
    if (sound == nullptr) return;
    sound->SeekToSeconds(0.0);
    sound->Stop();
    m_shown.SetSound(nullptr);
}

void PlaybackSession::SoundFollowsChannel(bool on) {
    const bool wasChecked = m_shown.SoundChecked();
    if (on) {
        if (wasChecked) return;
        m_shown.SetSoundChecked(true);
        if (m_shown.Sound() == nullptr && m_recording) {
            m_shown.SetSound(m_recording->audioGraph.get());
            if (m_shown.Sound() != nullptr) AttachSound();
        }
        return;
    }
    m_shown.SetSoundChecked(false);
    if (wasChecked && m_shown.Sound() != nullptr) DetachSound();
}

// The mute state is read from the graph's volume, not kept in a flag. Muting leaves m_savedVolume
// alone, so the next toggle brings back what SetVolume last stored.
bool PlaybackSession::ToggleMute(bool& muted) {
    ChannelGraph* sound = m_shown.Sound();
    if (sound == nullptr) return false;
    muted = sound->GetVolume() > kSilence;
    sound->SetVolume(muted ? kSilence : m_savedVolume);
    return true;
}

void PlaybackSession::SetVolume(long volume) {
    ChannelGraph* sound = m_shown.Sound();
    if (sound == nullptr) return;
    m_savedVolume = volume;
    sound->SetVolume(volume);
}

}  // namespace korvo::session
