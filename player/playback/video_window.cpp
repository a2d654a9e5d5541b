#include "player/playback/video_window.h"

#include <QPainter>

#include "player/playback/frame_slot.h"

namespace korvo::playback {

VideoWindow::VideoWindow(FrameSlot* slot) : mSlot(slot) {
    // Every pixel is painted here; Qt need not clear the area first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    mSlot->SetTarget(this);
}

void VideoWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!mSlot->Paint(painter, rect())) painter.fillRect(rect(), Qt::black);
}

}  // namespace korvo::playback
