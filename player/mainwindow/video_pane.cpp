/*
 * Paints a pane in one pass: a black fill, then a one-pixel edge in the palette's colours, with a
 * second inner line for the sunken kind.
 */
#include "player/mainwindow/video_pane.h"

#include <QPainter>

VideoPane::VideoPane(Edge edge, QWidget* parent) : QFrame(parent), m_edge(edge) {
    // Qt no longer clears the background before a paint, so paintEvent must cover every pixel
    // itself; its fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Black inside, so a letter-boxed picture blends into its pane, with a
// sunken edge that keeps neighbouring panes apart.
void VideoPane::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect r = rect();
    painter.fillRect(r, Qt::black);
    const QColor shadow = palette().color(QPalette::Dark);
    const QColor light = palette().color(QPalette::Light);
    painter.setPen(shadow);
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    // Drawn after the dark lines, so the top right and bottom left corner pixels, which both pairs
    // share, end up light.
    painter.setPen(light);
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
    if (m_edge == Edge::Sunken) {
        painter.setPen(palette().color(QPalette::Shadow));
        painter.drawLine(r.topLeft() + QPoint(1, 1), r.topRight() + QPoint(-1, 1));
        painter.drawLine(r.topLeft() + QPoint(1, 1), r.bottomLeft() + QPoint(1, -1));
    }
}
