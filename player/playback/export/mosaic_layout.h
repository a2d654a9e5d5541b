// The mosaic's picture: 1280x960, four 640x480 quadrants in the order of
// the window's quad panes (channel slots 0..3: top left, top right, bottom
// left, bottom right). Each channel is scaled into its quadrant keeping its
// aspect (black bars fill the rest); the output runs at one frame rate.
#pragma once

namespace korvo::playback {

inline constexpr int kMosaicWidth = 1280;
inline constexpr int kMosaicHeight = 960;
inline constexpr int kQuadrantWidth = kMosaicWidth / 2;
inline constexpr int kQuadrantHeight = kMosaicHeight / 2;
// Frames a second of the mosaic when no channel tells its own rate.
inline constexpr int kMosaicDefaultRate = 25;

struct QuadrantOrigin {
    int x = 0;
    int y = 0;
};

// The top-left corner of quadrant `slot` (0..3; others land on slot 0).
QuadrantOrigin OriginOfSlot(int slot);

// Whole output frames in `seconds` at num/den frames a second (rounded).
long FramesIn(double seconds, int num, int den);

}  // namespace korvo::playback
