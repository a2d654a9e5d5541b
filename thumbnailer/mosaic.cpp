/*
 * Turns a decoded RGB picture, scales it into one quarter of a shared image and copies it there
 * row by row. MosaicSize yields even sides, so Quadrant can halve them without a remainder;
 * BlankMosaic makes the image, and PlaceChannel draws one channel into it per call. That image is
 * all that carries over between calls, and it must be RGB888 because Paste writes three bytes per
 * pixel.
 */
#include "thumbnailer/mosaic.h"

#include <algorithm>
#include <cstring>

#include "turnfilter/rotate_frame.h"

namespace korvo::thumbnailer {

namespace {

constexpr int kBytesPerPixel = 3;

// The picture turned by `mode`. The modes are defined on bottom-up rows,
// so the routine gets views that start at the last row and run backwards.
bool Turn(const RgbPicture& in, int mode, RgbPicture* out) {
    if (!turnfilter::IsKnownMode(mode)) mode = 0;
    const bool swap = turnfilter::SwapsSides(mode);
    out->width = swap ? in.height : in.width;
    out->height = swap ? in.width : in.height;
    out->rgb.assign(in.rgb.size(), 0);
    if (in.rgb.size() != static_cast<size_t>(in.width) * in.height * kBytesPerPixel) return false;
    if (in.rgb.empty()) return true;
    const std::ptrdiff_t in_row = std::ptrdiff_t{in.width} * kBytesPerPixel;
    const std::ptrdiff_t out_row = std::ptrdiff_t{out->width} * kBytesPerPixel;
    // With a negative stride, row 0 of each view is the last row in memory.
    turnfilter::ConstPlane src{in.rgb.data() + (in.height - 1) * in_row, -in_row};
    turnfilter::Plane dst{out->rgb.data() + (out->height - 1) * out_row, -out_row};
    const turnfilter::FrameDesc desc{in.width, in.height, kBytesPerPixel, mode};
    return turnfilter::RotateFrame(src, desc, dst);
}

QRect Quadrant(int channel, QSize mosaic) {
    const int w = mosaic.width() / 2;
    const int h = mosaic.height() / 2;
    return QRect((channel % 2) * w, (channel / 2) * h, w, h);
}

// Copies `picture` into `mosaic` with its top left corner at `at`, cut to
// the mosaic's bounds.
void Paste(const QImage& picture, QPoint at, QImage* mosaic) {
    const QRect area = QRect(at, picture.size()).intersected(mosaic->rect());
    const size_t bytes = static_cast<size_t>(area.width()) * kBytesPerPixel;
    // QRect::bottom() is the last row inside, hence <=; an empty intersection runs no iteration.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const uchar* from =
            picture.constScanLine(y - at.y()) + (area.left() - at.x()) * kBytesPerPixel;
        std::memcpy(mosaic->scanLine(y) + area.left() * kBytesPerPixel, from, bytes);
    }
}

}  // namespace

QSize MosaicSize(int width, int height, int limit) {
    const double w = 2.0 * std::max(width, 1);
    const double h = 2.0 * std::max(height, 1);
    // 1920x1080 with limit 256: 3840x2160 scales by 1/15 to cells of 128x72, a mosaic of 256x144.
    const double scale = std::min(1.0, limit / std::max(w, h));
    const int cell_w = std::max(1, static_cast<int>(w * scale / 2 + 0.5));
    const int cell_h = std::max(1, static_cast<int>(h * scale / 2 + 0.5));
    // Rounding up could pass the limit: for 255, half is 127.5, and cells of 128 would make 256;
    // the cap gives 254.
    return QSize(2 * std::min(cell_w, std::max(limit / 2, 1)),
                 2 * std::min(cell_h, std::max(limit / 2, 1)));
}

QImage BlankMosaic(QSize size) {
    QImage mosaic(size, QImage::Format_RGB888);
    mosaic.fill(Qt::black);
    return mosaic;
}

bool PlaceChannel(const RgbPicture& picture, int mode, int channel, QImage* mosaic) {
    RgbPicture turned;
    if (!Turn(picture, mode, &turned) || turned.width <= 0 || turned.height <= 0) return false;
    // The view borrows turned's pixels, so turned must outlive it; the stride is explicit because
    // these rows lack QImage's usual four-byte padding.
    const QImage view(turned.rgb.data(), turned.width, turned.height, turned.width * kBytesPerPixel,
                      QImage::Format_RGB888);
    const QRect cell = Quadrant(channel, mosaic->size());
    // Smooth scaling may return another pixel format, which Paste's byte arithmetic could not
    // copy.
    const QImage fitted = view.scaled(cell.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_RGB888);
    const QPoint at(cell.left() + (cell.width() - fitted.width()) / 2,
                    cell.top() + (cell.height() - fitted.height()) / 2);
    Paste(fitted, at, mosaic);
    return true;
}

}  // namespace korvo::thumbnailer
