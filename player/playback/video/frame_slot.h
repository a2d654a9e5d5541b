// Hand-over point between a video sink's streaming thread and the widget
// that shows its pictures. The sink stores the newest frame (a reference, no
// copy) and the slot asks its widget to repaint through a posted event, at
// most one outstanding at a time; painting happens on the UI thread only.
#pragma once

#include <gst/gst.h>
#include <gst/video/video.h>

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <atomic>
#include <mutex>

class QPainter;
class QRect;

namespace korvo::playback {

class FrameSlot : public QObject {
  public:
    FrameSlot();
    ~FrameSlot() override;

    // Streaming thread. `played`: the frame is shown at its time while the
    // pipeline plays, not held while it prerolls.
    void Store(GstBuffer* buffer, const GstVideoInfo& info, bool played = true);

    // UI thread.
    void SetTarget(QWidget* widget);
    // Draws the newest frame scaled into `target`; false when there is none.
    // `share` is the part of the frame to draw, in fractions of its width
    // and height (all of it by default).
    bool Paint(QPainter& painter, const QRect& target, const QRectF& share = QRectF(0, 0, 1, 1));
    // Forgets the frame.
    void Clear();
    // Before a camera's first picture: the slot forgets its frame and shows
    // none (the pane is black) until a frame is played at its time; frames
    // the pipeline prerolls meanwhile are not shown. `on` false shows them
    // again at once.
    void BlankUntilPlayed(bool on);

  protected:
    bool event(QEvent* event) override;

  private:
    std::mutex mLock;
    GstBuffer* mBuffer = nullptr;
    GstVideoInfo mInfo;
    std::atomic<bool> mRepaintPosted{false};
    bool mBlank = false;  // under mLock
    QPointer<QWidget> mTarget;
};

}  // namespace korvo::playback
