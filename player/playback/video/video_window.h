// The graph's video window: a plain widget that paints the newest frame of
// its FrameSlot over its whole area. The graph gives it the letter-boxed
// rectangle inside a pane, so the picture fills the widget exactly.
//
// Reviewers magnify part of the picture here: the mouse wheel zooms around
// the cursor, dragging with the left button moves the magnified picture.
#pragma once

#include <QPoint>
#include <QWidget>
#include <functional>

#include "player/playback/video/picture_zoom.h"

namespace korvo::playback {

class FrameSlot;

class VideoWindow : public QWidget {
  public:
    explicit VideoWindow(FrameSlot* slot);

    void ResetZoom();
    // Told the window's size, and whether the picture is magnified, each
    // time either changes: what the picture is needed at.
    void SetShownSizeListener(std::function<void(int width, int height, bool magnified)> listener);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    QPointF Fraction(const QPointF& point) const;
    void ShowZoom();
    void TellShownSize();

    FrameSlot* mSlot;
    PictureZoom mZoom;
    QPointF mDragFrom;
    bool mDragging = false;
    std::function<void(int, int, bool)> mShownSizeListener;
};

}  // namespace korvo::playback
