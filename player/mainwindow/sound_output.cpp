// The sound's output going away while the recording plays (the sound server
// ends, the device is taken out): the pictures go on, the status area says
// so once, and when an output is there again the sound graph is rebuilt on
// the output in use and joins the pictures where they stand.
//
// The device watch tells of outputs plugged in; a sound server that comes
// back is not told by the monitor that lost it, so while the sound is lost
// the watch is made anew once a second, which asks the server again.
#include <QLabel>
#include <QTimer>

#include "player/mainwindow/korvo_media_player_dlg.h"
#include "player/playback/devices/audio_device_watch.h"

namespace {

constexpr int kSoundRetryMs = 1000;
constexpr char kNoSoundOutput[] = "No sound output: pictures go on without sound";

}  // namespace

// After the graphs' events: a loss is said once, until the sound is back.
void CKorvoMediaPlayerDlg::CheckSoundOutput() {
    ChannelGraph* sound = Shown().Sound();
    if (m_soundLost || sound == nullptr || !sound->TakeOutputLoss()) return;
    m_soundLost = true;
    ShowStatus(QString::fromLatin1(kNoSoundOutput));
    if (m_soundRetry == nullptr) {
        m_soundRetry = new QTimer(this);
        m_soundRetry->setInterval(kSoundRetryMs);
        connect(m_soundRetry, &QTimer::timeout, this, [this] { OnSoundRetry(); });
    }
    m_soundRetry->start();
}

// The watch made anew announces every output there is, which brings the
// sound back (OnAudioDeviceChange); without a watch the output in use is
// simply tried again.
void CKorvoMediaPlayerDlg::OnSoundRetry() {
    if (!m_soundLost || Shown().Sound() == nullptr) return EndSoundLoss();
    if (m_deviceWatch)
        m_deviceWatch->Restart();
    else
        RestoreSound();
}

// Playing, everything pauses and plays again from where the pictures stand,
// so that the new sound starts on the pictures' base time; otherwise the
// sound only goes there.
void CKorvoMediaPlayerDlg::RestoreSound() {
    if (!m_soundLost || m_busy) return;
    ChannelGraph* sound = Shown().Sound();
    if (sound == nullptr) return EndSoundLoss();
    const bool playing = Shown().Running() != 0;
    // Still no output: the next retry tries again.
    if (!RebuildSound(*sound)) return;
    EndSoundLoss();
    if (playing) {
        OnPause();
        OnPlay();
    } else {
        Shown().SeekSound(m_session->CurrentSeconds());
    }
}

void CKorvoMediaPlayerDlg::EndSoundLoss() {
    m_soundLost = false;
    if (m_soundRetry != nullptr) m_soundRetry->stop();
    if (m_statusText != nullptr && m_statusText->text() == QLatin1String(kNoSoundOutput))
        m_statusText->clear();
}
