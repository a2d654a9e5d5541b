// Where a picture of native size w x h goes inside a pane: centred, keeping
// its aspect ratio, letter-boxed or pillar-boxed.
#pragma once

namespace korvo::playback {

struct PaneRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct VideoPlacement {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// False for a picture without size (nothing to place).
bool PlaceVideo(const PaneRect& pane, int width, int height, VideoPlacement& placement);

}  // namespace korvo::playback
