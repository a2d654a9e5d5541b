// Opening and closing: the file list's entries and the one open recording.
#include "player/session/playback_session.h"

namespace korvo::session {

// Members are initialised in the order the class declares them, so m_graphs must stand before
// m_opener: it copies `graphs`, which the opener then moves from.
PlaybackSession::PlaybackSession(GraphFactory graphs, QWidget* owner, RecordingOpener::Tell tell)
    : m_graphs(graphs), m_opener(std::move(graphs), owner, std::move(tell)) {}

// No graph may outlive the panes its pictures sit in: the owner closes the
// recording before its panes go.
PlaybackSession::~PlaybackSession() {
    m_shown = ShownChannels();
    m_recording.reset();
}

// Expects CloseRecording to have run: a recording still held would merely be replaced below,
// without m_beforeClose, Detach or TearDown.
bool PlaybackSession::Open(int index, const RecordingOpener::Progress& progress) {
    if (!m_files.Has(index)) return false;
    m_files.At(index).slot = 0;
    m_shown.SetMask(0);
    m_audioChannel = -1;
    for (int i = 0; i < kChannels; ++i) {
        m_shown.SetChecked(i, false);
        m_shown.EnableBox(i, false);
    }
    m_shown.SetSoundChecked(false);

    // The split runs the event loop: the list may have grown meanwhile.
    std::unique_ptr<LoadedRecording> opened =
        m_opener.Open(m_files.At(index).path, progress, m_audioChannel);
    if (!opened) {
        if (m_files.Has(index)) m_files.At(index).slot = -1;
        // After an append the new entry was selected; a failed opening returns the selection to
        // the current entry.
        m_files.SelectCurrent();
        return false;
    }
    m_recording = std::move(opened);
    m_shown.SetMask(m_recording->channelMask);
    RecordingClock clock;
    clock.SetFiles(m_recording->times, m_recording->soundChannel);
    m_shown.SetClock(clock);
    // The split's figures arrive with startSeconds 0; only the clock knows how late each channel
    // starts.
    for (int i = 0; i < kChannels; ++i)
        m_recording->activity.channels[static_cast<std::size_t>(i)].startSeconds = clock.Lateness(i);
    m_files.SetCurrent(index);
    m_files.SelectCurrent();
    return true;
}

void PlaybackSession::CloseRecording() {
    if (!m_recording) return;
    // Runs while the graphs still exist and are attached. Detaching then comes before TearDown,
    // and the recording is freed last.
    if (m_beforeClose) m_beforeClose();
    for (std::size_t n = 0; n < m_recording->graphs.size(); ++n) {
        if (m_recording->graphs[n]) m_shown.Detach(static_cast<int>(n));
    }
    if (m_recording->audioGraph) DetachSound();
    m_recording->TearDown();
    m_recording.reset();
    m_shown.SetClock(RecordingClock());
    // Clears the slots but not the current index, so CloseCurrentFile can still remove the entry
    // of a recording that is already closed.
    m_files.MarkAllClosed();
}

void PlaybackSession::RemoveEntry(int index) {
    if (!m_files.Has(index)) return;
    // The slot has to be read before Remove, which discards it with the entry.
    if (m_files.At(index).slot >= 0) CloseRecording();
    m_files.Remove(index);
}

bool PlaybackSession::CloseCurrentFile() {
    const int current = m_files.Current();
    if (!m_files.Has(current)) return false;
    CloseRecording();
    m_files.Remove(current);
    return true;
}

void PlaybackSession::CloseAll() {
    // The list is emptied first, so m_beforeClose, run by CloseRecording, already finds no entries
    // and no current one.
    m_files.Clear();
    m_shown.StopAll();
    CloseRecording();
}

}  // namespace korvo::session
