/*
 * Places the quadrants and counts frames, answering unusable input with slot 0 or zero frames.
 */
#include "player/playback/export/mosaic_layout.h"

#include <cmath>

namespace korvo::playback {

QuadrantOrigin OriginOfSlot(int slot) {
    if (slot < 0 || slot > 3) slot = 0;
    // Slot 3 is column 1, row 1: (640, 480).
    return {(slot % 2) * kQuadrantWidth, (slot / 2) * kQuadrantHeight};
}

long FramesIn(double seconds, int num, int den) {
    if (seconds <= 0.0 || num <= 0 || den <= 0) return 0;
    return std::lround(seconds * num / den);
}

}  // namespace korvo::playback
