/*
 * Tracks a magnification and the corner of the shown part; zooming and panning both end in Clamp,
 * which keeps Share inside the picture.
 */
#include "player/playback/video/picture_zoom.h"

#include <algorithm>

namespace korvo::playback {

void PictureZoom::ZoomAt(const QPointF& at, double factor) {
    const double next = std::clamp(mFactor * factor, 1.0, kMost);
    // From factor 2, corner 0 and `at` 0.5, the held point is 0.25; factor 4 then puts the corner
    // at 0.125.
    const QPointF held = mCorner + at / mFactor;
    mCorner = held - at / next;
    mFactor = next;
    Clamp();
}

void PictureZoom::PanBy(const QPointF& moved) {
    mCorner -= moved / mFactor;
    Clamp();
}

void PictureZoom::Reset() {
    mFactor = 1.0;
    mCorner = QPointF();
}

QRectF PictureZoom::Share() const {
    return QRectF(mCorner, QSizeF(1.0 / mFactor, 1.0 / mFactor));
}

void PictureZoom::Clamp() {
    const double room = 1.0 - 1.0 / mFactor;
    mCorner.setX(std::clamp(mCorner.x(), 0.0, room));
    mCorner.setY(std::clamp(mCorner.y(), 0.0, room));
}

}  // namespace korvo::playback
