/*
 * Turns a resource number into an icon or a bitmap. For an icon, GlyphOf picks a drawing function,
 * DrawnIcon renders it at several sizes, and the result is the fallback for the theme icon that
 * ThemeNameOf names. The glyph functions rely on the painter as Render prepares it: grid scale, no
 * pen, glyph brush. The play list bitmaps skip both grid and theme and are painted directly in
 * pixels.
 */
#include "player/mainwindow/resource_images.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QtMath>
#include <functional>

namespace korvo::mainwindow {
namespace {

// Glyphs are drawn on a 32 x 32 grid and scaled to each icon size.
constexpr double kGrid = 32.0;
const QColor kGlyph(0x2e, 0x34, 0x40);

using Glyph = std::function<void(QPainter&)>;

QPixmap Render(const Glyph& glyph, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // At size 16 the factor is 0.5, so grid point 24 lands on pixel 12.
    painter.scale(size / kGrid, size / kGrid);
    // Without a pen, shapes cover exactly their own area; glyphs that need strokes set a pen
    // themselves.
    painter.setPen(Qt::NoPen);
    painter.setBrush(kGlyph);
    glyph(painter);
    return pixmap;
}

QIcon DrawnIcon(const Glyph& glyph) {
    QIcon icon;
    for (int size : {16, 24, 32, 48}) icon.addPixmap(Render(glyph, size));
    return icon;
}

void Triangle(QPainter& p, QPointF a, QPointF b, QPointF c) {
    p.drawPolygon(QPolygonF({a, b, c}));
}

void Play(QPainter& p) {
    Triangle(p, {10, 7}, {25, 16}, {10, 25});
}

void Pause(QPainter& p) {
    p.drawRect(QRectF(9, 8, 5, 16));
    p.drawRect(QRectF(18, 8, 5, 16));
}

void Stop(QPainter& p) {
    p.drawRect(QRectF(9, 9, 14, 14));
}

void Previous(QPainter& p) {
    p.drawRect(QRectF(7, 8, 3, 16));
    Triangle(p, {24, 8}, {11, 16}, {24, 24});
}

void Next(QPainter& p) {
    Triangle(p, {8, 8}, {21, 16}, {8, 24});
    p.drawRect(QRectF(22, 8, 3, 16));
}

// A three-quarter arc turning clockwise, ending in an arrow head.
void RotateRight(QPainter& p) {
    const QRectF circle(8, 9, 16, 16);
    const double endAngle = -45.0;
    QPainterPath arc;
    arc.arcMoveTo(circle, 225.0);
    // Qt counts angles counter-clockwise from three o'clock, so the negative sweep runs clockwise
    // from the lower left over the top to -45 degrees, the lower right.
    arc.arcTo(circle, 225.0, -270.0);
    // strokePath takes its own pen, so the arrow head below is still filled without an outline.
    p.strokePath(arc, QPen(kGlyph, 3, Qt::SolidLine, Qt::FlatCap));
    const double rad = qDegreesToRadians(endAngle);
    // Screen y grows downwards, hence the minus before the sine: with centre (16, 17) and radius 8
    // the arc ends near (21.7, 22.7).
    const QPointF end(circle.center().x() + 8 * qCos(rad), circle.center().y() - 8 * qSin(rad));
    const QPointF along(qSin(rad), qCos(rad));  // clockwise tangent on screen
    const QPointF across(-along.y(), along.x());
    // The tip lies 6 units ahead of the arc's end, near (17.4, 26.9), and the base is 10 units
    // wide across it.
    Triangle(p, end + along * 6, end + across * 5, end - across * 5);
}

void RotateLeft(QPainter& p) {
    // Together the two calls map x to 32 - x, so the arc's left edge at 8 is drawn at 24 and the
    // turn reads the other way.
    p.translate(kGrid, 0);
    p.scale(-1, 1);
    RotateRight(p);
}

void Speaker(QPainter& p) {
    p.drawPolygon(QPolygonF({{5, 12}, {10, 12}, {16, 6}, {16, 26}, {10, 20}, {5, 20}}));
}

void Muted(QPainter& p) {
    // The speaker comes first, while no pen is set; with the pen below it would gain a thick
    // outline.
    Speaker(p);
    p.setPen(QPen(kGlyph, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(20, 12), QPointF(27, 20));
    p.drawLine(QPointF(27, 12), QPointF(20, 20));
}

void Sound(QPainter& p) {
    Speaker(p);
    p.setPen(QPen(kGlyph, 2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // drawArc takes sixteenths of a degree: each arc runs from -60 to +60 degrees, so it bulges to
    // the right, away from the speaker.
    p.drawArc(QRectF(12, 11, 8, 10), -60 * 16, 120 * 16);
    p.drawArc(QRectF(11, 7, 16, 18), -60 * 16, 120 * 16);
}

// Four camera screens with a play mark: the player's own sign.
void Application(QPainter& p) {
    p.setBrush(QColor(0x26, 0x32, 0x38));
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 5, 5);
    p.setBrush(QColor(0x4f, 0x9d, 0xd8));
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 2; ++col) p.drawRect(QRectF(4 + col * 13, 4 + row * 13, 11, 11));
    p.setBrush(Qt::white);
    Triangle(p, {12, 9}, {23, 16}, {12, 23});
}

Glyph GlyphOf(int id) {
    switch (id) {
        case kIconApplication:
            return Application;
        case kIconPause:
            return Pause;
        case kIconPlay:
            return Play;
        case kIconStop:
            return Stop;
        case kIconMuted:
            return Muted;
        case kIconSound:
            return Sound;
        case kIconPrevious:
            return Previous;
        case kIconNext:
            return Next;
        case kIconRotateRight:
            return RotateRight;
        case kIconRotateLeft:
            return RotateLeft;
        default:
            // Becomes an empty Glyph, which LoadIconResource must test before rendering, as
            // calling it would throw.
            return nullptr;
    }
}

// Names from the freedesktop icon naming scheme; the window's own sign
// has none.
const char* ThemeNameOf(int id) {
    switch (id) {
        case kIconPause:
            return "media-playback-pause";
        case kIconPlay:
            return "media-playback-start";
        case kIconStop:
            return "media-playback-stop";
        case kIconMuted:
            return "audio-volume-muted";
        case kIconSound:
            return "audio-volume-high";
        case kIconPrevious:
            return "media-skip-backward";
        case kIconNext:
            return "media-skip-forward";
        case kIconRotateRight:
            return "object-rotate-right";
        case kIconRotateLeft:
            return "object-rotate-left";
        default:
            return nullptr;
    }
}

QPixmap PlayListBitmap(bool pressed) {
    const QSize size(38, 33);
    QPixmap pixmap(size);
    pixmap.fill(QColor(0xd8, 0xd8, 0xd8));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Swapping the light and dark edges makes the raised button look sunken.
    const QColor light = pressed ? QColor(0x80, 0x80, 0x80) : Qt::white;
    const QColor dark = pressed ? Qt::white : QColor(0x80, 0x80, 0x80);
    p.setPen(light);
    p.drawLine(0, 0, size.width() - 1, 0);
    p.drawLine(0, 0, 0, size.height() - 1);
    p.setPen(dark);
    p.drawLine(size.width() - 1, 0, size.width() - 1, size.height() - 1);
    p.drawLine(0, size.height() - 1, size.width() - 1, size.height() - 1);
    // The pressed picture moves its content one pixel right and down: the rows start at y 9, 15
    // and 21, or at 10, 16 and 22 when pressed.
    const int shift = pressed ? 1 : 0;
    p.setPen(Qt::NoPen);
    p.setBrush(kGlyph);
    for (int line = 0; line < 3; ++line) {
        const int y = 9 + line * 6 + shift;
        p.drawEllipse(QRectF(9 + shift, y, 3, 3));
        p.drawRect(QRectF(15 + shift, y, 14, 3));
    }
    return pixmap;
}

}  // namespace

QIcon LoadIconResource(int id) {
    const Glyph glyph = GlyphOf(id);
    if (!glyph) return QIcon();
    const QIcon drawn = DrawnIcon(glyph);
    const char* themeName = ThemeNameOf(id);
    // fromTheme returns the drawn icon when the theme lacks the name; the application icon has no
    // theme name and is always the drawn one.
    return themeName ? QIcon::fromTheme(QString::fromLatin1(themeName), drawn) : drawn;
}

QPixmap LoadBitmapResource(int id) {
    switch (id) {
        case kBitmapPlayListUp:
            return PlayListBitmap(false);
        case kBitmapPlayListDown:
            return PlayListBitmap(true);
        default:
            return QPixmap();
    }
}

}  // namespace korvo::mainwindow
