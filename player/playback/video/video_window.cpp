#include "player/playback/video/video_window.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>
#include <utility>

#include "player/playback/video/frame_slot.h"

namespace korvo::playback {
namespace {

// One notch of a wheel (120 eighths of a degree) magnifies by a quarter;
// nine notches go from the whole picture to the closest view.
constexpr double kNotch = 120.0;
constexpr double kPerNotch = 1.25;

}  // namespace

VideoWindow::VideoWindow(FrameSlot* slot) : mSlot(slot) {
    // Every pixel is painted here; Qt need not clear the area first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    mSlot->SetTarget(this);
}

void VideoWindow::ResetZoom() {
    mZoom.Reset();
    mDragging = false;
    ShowZoom();
}

void VideoWindow::SetShownSizeListener(std::function<void(int, int, bool)> listener) {
    mShownSizeListener = std::move(listener);
}

void VideoWindow::TellShownSize() {
    if (mShownSizeListener) mShownSizeListener(width(), height(), mZoom.Factor() > 1.0);
}

void VideoWindow::resizeEvent(QResizeEvent*) {
    TellShownSize();
}

void VideoWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!mSlot->Paint(painter, rect(), mZoom.Share())) painter.fillRect(rect(), Qt::black);
}

void VideoWindow::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    if (delta == 0 || width() <= 0 || height() <= 0) return event->ignore();
    mZoom.ZoomAt(Fraction(event->position()), std::pow(kPerNotch, delta / kNotch));
    ShowZoom();
    event->accept();
}

// Only a magnified picture can be moved; otherwise the press goes on to the
// pane (a double click there enlarges the channel).
void VideoWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || mZoom.Factor() <= 1.0) return event->ignore();
    mDragging = true;
    mDragFrom = event->position();
    setCursor(Qt::ClosedHandCursor);
    event->accept();
}

void VideoWindow::mouseMoveEvent(QMouseEvent* event) {
    if (!mDragging) return event->ignore();
    const QPointF moved = event->position() - mDragFrom;
    mDragFrom = event->position();
    mZoom.PanBy(QPointF(moved.x() / width(), moved.y() / height()));
    update();
    event->accept();
}

void VideoWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (!mDragging) return event->ignore();
    mDragging = false;
    ShowZoom();
    event->accept();
}

QPointF VideoWindow::Fraction(const QPointF& point) const {
    return QPointF(point.x() / width(), point.y() / height());
}

// A hand over a magnified picture says that it can be moved.
void VideoWindow::ShowZoom() {
    if (mZoom.Factor() > 1.0)
        setCursor(Qt::OpenHandCursor);
    else
        unsetCursor();
    TellShownSize();
    update();
}

}  // namespace korvo::playback
