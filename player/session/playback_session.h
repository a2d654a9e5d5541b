// The playback session behind the main window: the file list, the one open
// recording with its graphs, and the shown channels with the recording's
// place in time. The window turns its controls' events into calls of this
// class and shows its state in the controls; every change of what plays
// goes through here. UI thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "player/playback/graph/channel_graph.h"
#include "player/recording/loaded_recording.h"
#include "player/session/file_list.h"
#include "player/session/recording_opener.h"
#include "player/session/shown_channels.h"

class QWidget;

namespace korvo::session {

class PlaybackSession {
  public:
    PlaybackSession(GraphFactory graphs, QWidget* owner, RecordingOpener::Tell tell);
    ~PlaybackSession();
    PlaybackSession(const PlaybackSession&) = delete;
    PlaybackSession& operator=(const PlaybackSession&) = delete;

    FileList& Files() { return m_files; }
    const FileList& Files() const { return m_files; }
    ShownChannels& Shown() { return m_shown; }
    const ShownChannels& Shown() const { return m_shown; }
    // The open recording; null when none is.
    LoadedRecording* Current() const { return m_recording.get(); }
    // A file of the list is current (its recording may have failed to open).
    bool HasCurrentFile() const { return m_files.Current() != -1; }
    // The channel (0-based) the sound was recorded with, from the last
    // recording opened; -1 for none.
    int SoundChannel() const { return m_audioChannel; }

    // Called before the open recording closes (the window lets go of what
    // it shows of it).
    void OnBeforeClose(std::function<void()> hook) { m_beforeClose = std::move(hook); }
    // Asked whether to play what the salvage of a recording that ends early
    // found (RecordingOpener).
    void OnSalvageOffer(RecordingOpener::SalvageOffer offer) {
        m_opener.OnSalvageOffer(std::move(offer));
    }

    // Opening and closing (playback_session.cpp).
    // Opens entry `index` of the list: checks, splits and builds it. False
    // when nothing could be opened; the user has been told why.
    bool Open(int index, const RecordingOpener::Progress& progress);
    void CancelOpen() { m_opener.Cancel(); }
    // Takes the recording's graphs out of the slots and the sound out of
    // the transport, tears them down and removes its folder.
    void CloseRecording();
    // Removes entry `index`, closing its recording when it is the open one.
    void RemoveEntry(int index);
    // Closes the current file and takes it out of the list; false when no
    // file is current.
    bool CloseCurrentFile();
    // Closes the recording and empties the list.
    void CloseAll();

    // Transport (session_transport.cpp).
    void Play();
    void Pause();
    void Stop();
    void Replay();
    // Every shown channel and the sound to `seconds`; the time follows.
    void SeekTo(double seconds);
    // Every shown channel to trackbar position `position` (not the sound).
    void SeekShownToPosition(int position);
    // Every shown channel and the sound to `seconds` along the trackbar (not
    // before the start; past the end, the set ends as playback does);
    // false when nothing is open.
    bool SeekAlong(double seconds);
    // The progress timer: the time and (unless the user holds or drags the
    // thumb) the trackbar follow the lowest running channel.
    void Tick(bool thumbBusy);
    // A graph has events waiting: a channel that completed leaves the set;
    // when the last one has, the set goes back to the start.
    void ProcessGraphEvents();
    // Where the set stands now.
    double CurrentSeconds() const;

    // Speed and frame steps (session_review.cpp).
    // False when `index` was the speed already.
    bool SetSpeedIndex(int index);
    // One picture forward or back while nothing plays; false when there is
    // none.
    bool StepFrame(bool forward);

    // Sound (session_sound.cpp).
    void AttachSound();
    void DetachSound();
    // The sound follows its channel's box.
    void SoundFollowsChannel(bool on);
    // Mute on or off; false without sound, else `muted` tells the new state.
    bool ToggleMute(bool& muted);
    void SetVolume(long volume);

  private:
    bool AdjacentPicture(double from, bool forward, double& target) const;
    void EndAtLastPictures();

    GraphFactory m_graphs;
    RecordingOpener m_opener;
    FileList m_files;
    std::unique_ptr<LoadedRecording> m_recording;
    ShownChannels m_shown;
    int m_audioChannel = -1;
    long m_savedVolume = 0;
    // Progress ticks on which the sound was found apart from the pictures.
    int m_soundApartTicks = 0;
    // Where the sound was last put back to (recording seconds; -1 none)
    // until it is seen moving, and the ticks waited for that.
    double m_soundPutBackTo = -1.0;
    int m_soundStartTicks = 0;
    // Where the sound was heard on the last progress tick (-1: not heard).
    double m_soundLastHeard = -1.0;
    void KeepSoundInStep(double pictures);
    std::function<void()> m_beforeClose;
};

}  // namespace korvo::session
