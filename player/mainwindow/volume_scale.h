// The volume slider's travel as a sound level. The travel follows the
// cubic scale desktop sound controls use: the gain at a share f of the
// travel is f cubed, so every part of the travel is heard (a linear travel
// in decibels leaves its lower half practically silent).
#pragma once

namespace korvo::mainwindow {

// The level for `position` of a travel from 0 to `range`, in hundredths of
// a decibel: 0 at the top (full volume), -10000 (silence) at the bottom
// and wherever the gain falls below -100 dB.
long VolumeLevelAt(int position, int range);

}  // namespace korvo::mainwindow
