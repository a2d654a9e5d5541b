// The graph's video window: a plain widget that paints the newest frame of
// its FrameSlot over its whole area. The graph gives it the letter-boxed
// rectangle inside a pane, so the picture fills the widget exactly.
#pragma once

#include <QWidget>

namespace korvo::playback {

class FrameSlot;

class VideoWindow : public QWidget {
  public:
    explicit VideoWindow(FrameSlot* slot);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    FrameSlot* mSlot;
};

}  // namespace korvo::playback
