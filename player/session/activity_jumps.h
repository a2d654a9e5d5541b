// Where "Next activity" and "Previous activity" go: the start of the
// nearest stretch of activity (RecordingActivity) after or before a time,
// among the channels shown, on the recording's clock.
#pragma once

#include <cstdint>

#include "player/recording/recording_activity.h"

namespace korvo::session {

// A start this close after the time counts as where the set stands: the
// time is kept as a float, so a start read back from it may lie that far
// off, and a jump there would not move.
inline constexpr double kAtStart = 0.05;
// Previous activity passes over a start this close before the time: the
// set has moved on from a start it jumped to by less than this when the
// key is pressed again right away, even while it plays.
inline constexpr double kBackGrace = 1.0;

struct ActivityJump {
    double seconds = 0.0;  // where the stretch starts, on the recording's clock
    int channel = -1;      // 0..3, the channel it is in
};

// The start of the first stretch that begins after `from` in a channel
// whose bit is set in `shown` (bit i: channel i). A start that lies less
// than kAtStart after `from` counts as where the set already stands. False
// when there is none.
bool NextActivity(const korvo::recording::RecordingActivity& activity, std::uint8_t shown,
                  double from, ActivityJump& to);

// The start of the last stretch that begins more than kBackGrace before
// `from` in a channel whose bit is set in `shown`: pressed twice, Previous
// activity goes back twice instead of landing on the same start. False
// when there is none.
bool PreviousActivity(const korvo::recording::RecordingActivity& activity, std::uint8_t shown,
                      double from, ActivityJump& to);

}  // namespace korvo::session
