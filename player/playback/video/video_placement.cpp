#include "player/playback/video/video_placement.h"

namespace korvo::playback {

bool PlaceVideo(const PaneRect& pane, int width, int height, VideoPlacement& placement) {
    if (width <= 0 || height <= 0) return false;
    const int paneWidth = pane.right - pane.left;
    const int paneHeight = pane.bottom - pane.top;
    // The aspect is taken in single precision: 640x480 gives 1.3333334, so a
    // 400x300 pane counts as fitting at full width.
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    const double fullWidthHeight = paneWidth / static_cast<double>(aspect);
    if (paneHeight + 0.5 >= fullWidthHeight + 0.5) {
        const int h = static_cast<int>(fullWidthHeight + 0.5);
        placement = {0, (pane.bottom - h - pane.top) / 2, paneWidth, h};
    } else {
        const int w = static_cast<int>(static_cast<double>(aspect) * paneHeight + 0.5);
        placement = {(pane.right - w - pane.left) / 2, 0, w, paneHeight};
    }
    return true;
}

}  // namespace korvo::playback
