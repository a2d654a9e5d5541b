// Letting the Qt event loop run for a while on the benchmark's main thread,
// the two ways the drivers need.
#pragma once

namespace korvo::bench {

// Runs the event loop for `ms`, asleep between events, as the player's own
// loop waits.
void Settle(int ms);

// Handles pending events at least every millisecond for `ms`: a busy wait
// that keeps the loop's latency out of what follows.
void Spin(int ms);

}  // namespace korvo::bench
