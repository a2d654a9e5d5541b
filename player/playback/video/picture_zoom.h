// The magnification of one video window: which part of the picture it
// shows. Kept in fractions of the picture, so it holds while the window is
// resized, the picture turned or new frames arrive. UI thread only.
#pragma once

#include <QPointF>
#include <QRectF>

namespace korvo::playback {

class PictureZoom {
  public:
    static constexpr double kMost = 8.0;

    // Magnifies by `factor` (below 1 reduces) between 1 and kMost, keeping
    // the picture point at `at` (fractions of the window) under it as far as
    // the picture's edges allow.
    void ZoomAt(const QPointF& at, double factor);
    // Moves the picture by `moved` (fractions of the window), as a drag
    // does; the view stays inside the picture.
    void PanBy(const QPointF& moved);
    void Reset();

    double Factor() const { return mFactor; }
    // The part of the picture on show, in fractions of its size.
    QRectF Share() const;

  private:
    void Clamp();

    double mFactor = 1.0;
    QPointF mCorner;  // the shown part's top-left corner in the picture
};

}  // namespace korvo::playback
