// The open recording's one clock. The split gives each channel file (and
// the sound file) its own time 0 at its first picture (or sound block), so
// a camera that was switched on later than the others has a file that
// starts later in the recording. The clock knows how late each file
// starts and turns the recording's time into a file's time and back;
// everything the window shows or asks for (the time, the trackbar, seeks,
// steps, stills, exports) is in recording time, and only the graphs see
// their files' times. A recording that plays from its own file has every
// lateness 0.
#pragma once

#include <array>

#include "player/recording/split_file_times.h"

namespace korvo::session {

class RecordingClock {
  public:
    // What the split reported. `soundChannel` (0-based, -1 none) is the
    // channel whose file carries the sound when there is no sound file.
    void SetFiles(const korvo::recording::SplitFileTimes& times, int soundChannel);
    void Reset() { *this = RecordingClock(); }

    // Seconds after the recording's start that channel (0..3) begins.
    double Lateness(int channel) const;
    double SoundLateness() const { return m_sound; }

    // A recording time as the channel's file counts it (negative before
    // the file begins), and back.
    double FileTime(int channel, double recording) const { return recording - Lateness(channel); }
    double RecordingTime(int channel, double file) const { return file + Lateness(channel); }
    double SoundFileTime(double recording) const { return recording - m_sound; }

    // Where a channel's file ends, in recording time, from the length its
    // header gives (counted from the file's own time 0, not from its first
    // picture).
    double End(int channel, double headerLength) const;
    // The time in the channel's file of its last picture (a seek there
    // shows it); from the header's length when the split did not say.
    double LastPicture(int channel, double headerLength) const;

    // The range [in, out) of recording time as the channel's file counts
    // it, begun no earlier than the file; false when the file begins at or
    // after `out` (the camera shows nothing in the range).
    bool FileSpan(int channel, double in, double out, double& fileIn, double& fileOut) const;

  private:
    std::array<double, 4> m_late{};
    std::array<double, 4> m_first{};
    std::array<double, 4> m_lastPicture{-1.0, -1.0, -1.0, -1.0};  // in recording time
    double m_sound = 0.0;
};

}  // namespace korvo::session
