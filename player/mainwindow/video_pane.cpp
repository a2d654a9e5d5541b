#include "player/mainwindow/video_pane.h"

#include <QPalette>

VideoPane::VideoPane(Edge edge, QWidget* parent) : QFrame(parent) {
    // Black inside, so a letter-boxed picture blends into its pane.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);
    setAutoFillBackground(true);
    setFrameStyle(edge == Edge::Sunken ? QFrame::Panel | QFrame::Sunken
                                       : QFrame::StyledPanel | QFrame::Sunken);
    setLineWidth(1);
}
