/*
 * Keeps a reference to the newest video frame and draws it on demand. Store swaps the frame in and
 * posts a repaint event; event() turns that into an update of the target widget, and Paint then
 * draws whatever frame is newest by that time. The frame, its info and the blank flag are shared
 * under mLock, while the atomic mRepaintPosted keeps a fast stream from piling up events.
 */
#include "player/playback/video/frame_slot.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QPainter>

namespace korvo::playback {
namespace {

const QEvent::Type kRepaintEvent = static_cast<QEvent::Type>(QEvent::User + 0x20);

// GStreamer names the order of bytes in memory, Qt's RGB32 and ARGB32 the order within a 32-bit
// word, so on a little-endian machine BGRx matches RGB32. Format_Invalid makes Paint draw nothing
// and return false.
QImage::Format ImageFormat(GstVideoFormat format) {
    switch (format) {
        case GST_VIDEO_FORMAT_BGRx:
            return QImage::Format_RGB32;
        case GST_VIDEO_FORMAT_BGRA:
            return QImage::Format_ARGB32;
        case GST_VIDEO_FORMAT_RGBx:
            return QImage::Format_RGBX8888;
        case GST_VIDEO_FORMAT_RGB:
            return QImage::Format_RGB888;
        case GST_VIDEO_FORMAT_BGR:
            return QImage::Format_BGR888;
        default:
            return QImage::Format_Invalid;
    }
}

}  // namespace

FrameSlot::FrameSlot() {
    gst_video_info_init(&mInfo);
}

FrameSlot::~FrameSlot() {
    Clear();
}

void FrameSlot::Store(GstBuffer* buffer, const GstVideoInfo& info, bool played) {
    {
        std::lock_guard<std::mutex> hold(mLock);
        // While blank, a prerolled frame is dropped; the first played one lifts the blank, so
        // later prerolls show again.
        if (mBlank && !played) return;
        mBlank = false;
        gst_buffer_replace(&mBuffer, buffer);
        mInfo = info;
    }
    // exchange returns the old value, so only the caller that finds it false posts an event.
    if (!mRepaintPosted.exchange(true)) {
        QCoreApplication::postEvent(this, new QEvent(kRepaintEvent));
    }
}

void FrameSlot::SetTarget(QWidget* widget) {
    mTarget = widget;
}

void FrameSlot::Clear() {
    std::lock_guard<std::mutex> hold(mLock);
    gst_buffer_replace(&mBuffer, nullptr);
}

void FrameSlot::BlankUntilPlayed(bool on) {
    {
        std::lock_guard<std::mutex> hold(mLock);
        mBlank = on;
        if (on) gst_buffer_replace(&mBuffer, nullptr);
    }
    if (on && !mRepaintPosted.exchange(true)) {
        QCoreApplication::postEvent(this, new QEvent(kRepaintEvent));
    }
}

bool FrameSlot::Paint(QPainter& painter, const QRect& target, const QRectF& share) {
    GstBuffer* buffer = nullptr;
    GstVideoInfo info;
    {
        std::lock_guard<std::mutex> hold(mLock);
        if (mBuffer == nullptr) return false;
        // This extra reference keeps the frame alive once the lock is released, so a Store during
        // the drawing neither waits for it nor frees the memory being read.
        buffer = gst_buffer_ref(mBuffer);
        info = mInfo;
    }
    GstVideoFrame frame;
    bool painted = false;
    const QImage::Format format = ImageFormat(GST_VIDEO_INFO_FORMAT(&info));
    if (format != QImage::Format_Invalid &&
        gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ)) {
        // Wraps the mapped memory: the picture is scaled straight from the
        // frame without an intermediate copy.
        const QImage image(static_cast<const uchar*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0)),
                           GST_VIDEO_FRAME_WIDTH(&frame), GST_VIDEO_FRAME_HEIGHT(&frame),
                           GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0), format);
        // A share of (0.25, 0.25, 0.5, 0.5) of a 640x480 frame gives the source rectangle at
        // 160,120 sized 320x240.
        const QRectF source(share.x() * image.width(), share.y() * image.height(),
                            share.width() * image.width(), share.height() * image.height());
        painter.drawImage(QRectF(target), image, source);
        gst_video_frame_unmap(&frame);
        painted = true;
    }
    gst_buffer_unref(buffer);
    return painted;
}

bool FrameSlot::event(QEvent* event) {
    if (event->type() != kRepaintEvent) return QObject::event(event);
    // Cleared before the update, so a frame stored from here on posts a fresh event.
    mRepaintPosted = false;
    if (mTarget != nullptr) mTarget->update();
    return true;
}

}  // namespace korvo::playback
