/*
 * Finds the nearest stretch start on either side of a time by scanning every start of the shown
 * channels and keeping the best so far, so the stretches need no particular order.
 */
#include "player/session/activity_jumps.h"

#include <functional>

namespace korvo::session {
namespace {

using korvo::recording::ActivityStretch;
using korvo::recording::ChannelActivity;
using korvo::recording::RecordingActivity;

// Calls `visit` with each stretch start of the shown channels, on the
// recording's clock.
void ForEachStart(const RecordingActivity& activity, std::uint8_t shown,
                  const std::function<void(double, int)>& visit) {
    for (int channel = 0; channel < static_cast<int>(activity.channels.size()); ++channel) {
        if (((shown >> channel) & 1u) == 0) continue;
        const ChannelActivity& c = activity.channels[static_cast<std::size_t>(channel)];
        for (const ActivityStretch& s : c.stretches) visit(c.startSeconds + s.firstSecond, channel);
    }
}

}  // namespace

bool NextActivity(const RecordingActivity& activity, std::uint8_t shown, double from,
                  ActivityJump& to) {
    bool found = false;
    ForEachStart(activity, shown, [&](double start, int channel) {
        // `found` keeps the caller's old `to.seconds` out of the comparison. On equal starts the
        // lower channel stays, being visited first. From 10.0, a start at 10.03 is skipped and one
        // at 10.2 taken.
        if (start < from + kAtStart || (found && start >= to.seconds)) return;
        to = {start, channel};
        found = true;
    });
    return found;
}

bool PreviousActivity(const RecordingActivity& activity, std::uint8_t shown, double from,
                      ActivityJump& to) {
    bool found = false;
    ForEachStart(activity, shown, [&](double start, int channel) {
        // Here the latest start wins: from 10.0, 9.4 is passed over and 8.7 taken.
        if (start > from - kBackGrace || (found && start <= to.seconds)) return;
        to = {start, channel};
        found = true;
    });
    return found;
}

}  // namespace korvo::session
