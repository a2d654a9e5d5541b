// What the user sees of both tooltip controls: when a text counts as
// clipped, where the tip lies and how soon it goes.
#pragma once

#include <QPoint>

namespace korvo::controls {

// A text fits when it is no wider than its area minus this many pixels.
inline constexpr int kComboFitMargin = 6;
inline constexpr int kListFitMargin = 3;
// The combo box draws its text this far from the client area's corner.
inline constexpr QPoint kComboTipOffset{1, 3};
// How often a shown tip checks whether the cursor has left.
inline constexpr int kHideCheckMs = 80;

}  // namespace korvo::controls
