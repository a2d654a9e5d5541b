#include "player/session/recording_clock.h"

#include <algorithm>

namespace korvo::session {
namespace {

constexpr int kChannels = 4;
// A time this short of a file's end shows its last picture: at the end
// itself there is none left to show.
constexpr double kBeforeEnd = 0.001;
// Half a 100 ns unit past a picture's time: a seek truncates to whole
// units, and it shows the first picture at or after where it lands.
constexpr double kOnPicture = 0.00000005;

double Seconds(std::int64_t ms) {
    return static_cast<double>(ms) / 1000.0;
}

bool IsChannel(int channel) {
    return channel >= 0 && channel < kChannels;
}

}  // namespace

void RecordingClock::SetFiles(const korvo::recording::SplitFileTimes& times, int soundChannel) {
    Reset();
    for (std::size_t channel = 0; channel < m_late.size(); ++channel) {
        const std::size_t slot = channel + 1;
        m_late[channel] = std::max(Seconds(times.lateMs[slot]), 0.0);
        m_first[channel] = Seconds(times.firstMs[slot]);
        m_lastPicture[channel] = times.lastPictureMs[slot] < 0 ? -1.0 : Seconds(times.lastPictureMs[slot]);
    }
    if (times.lateMs[0] >= 0) m_sound = Seconds(times.lateMs[0]);
    else if (IsChannel(soundChannel)) m_sound = Lateness(soundChannel);
}

double RecordingClock::Lateness(int channel) const {
    return IsChannel(channel) ? m_late[static_cast<std::size_t>(channel)] : 0.0;
}

double RecordingClock::End(int channel, double headerLength) const {
    const double first = IsChannel(channel) ? m_first[static_cast<std::size_t>(channel)] : 0.0;
    return RecordingTime(channel, std::max(headerLength - first, 0.0));
}

double RecordingClock::LastPicture(int channel, double headerLength) const {
    const double last = IsChannel(channel) ? m_lastPicture[static_cast<std::size_t>(channel)] : -1.0;
    if (last >= 0.0) return FileTime(channel, last) + kOnPicture;
    return std::max(FileTime(channel, End(channel, headerLength)) - kBeforeEnd, 0.0);
}

bool RecordingClock::FileSpan(int channel, double in, double out, double& fileIn,
                              double& fileOut) const {
    fileIn = std::max(FileTime(channel, in), 0.0);
    fileOut = FileTime(channel, out);
    return fileOut > fileIn;
}

}  // namespace korvo::session
