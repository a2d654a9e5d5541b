/*
 * Keeps a mouse-transparent child widget stretched over the trackbar and paints the marks at the
 * positions TrackbarScale gives for their times.
 */
#include "player/mainwindow/range_marks.h"

#include <QEvent>
#include <QPainter>
#include <QSlider>
#include <cmath>

#include "player/mainwindow/trackbar_scale.h"

namespace korvo::mainwindow {
namespace {

const QColor kInColour(0, 150, 60);
const QColor kOutColour(200, 0, 0);
const QColor kTint(60, 120, 220, 70);

}  // namespace

RangeMarks::RangeMarks(QSlider* bar) : QWidget(bar), m_bar(bar) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    bar->installEventFilter(this);
    setGeometry(bar->rect());
    hide();
}

void RangeMarks::Show(double inSeconds, double outSeconds, double totalSeconds) {
    // Repeated calls with unchanged values end here and cause no repaint.
    if (inSeconds == m_in && outSeconds == m_out && totalSeconds == m_total) return;
    m_in = inSeconds;
    m_out = outSeconds;
    m_total = totalSeconds;
    // One mark is enough to show the overlay, but without a total time there is no scale to place
    // it on.
    setVisible(totalSeconds > 0.0 && (inSeconds >= 0.0 || outSeconds >= 0.0));
    update();
}

bool RangeMarks::eventFilter(QObject* watched, QEvent* event) {
    // A child does not follow its parent's size by itself; the event still goes on to the bar.
    if (watched == m_bar && event->type() == QEvent::Resize) setGeometry(m_bar->rect());
    return QWidget::eventFilter(watched, event);
}

void RangeMarks::paintEvent(QPaintEvent*) {
    const TrackbarScale scale(*m_bar, m_total);
    if (!scale.Valid()) return;
    QPainter painter(this);
    const auto x = [&scale](double t) { return static_cast<int>(std::lround(scale.XOf(t))); };
    // The tint needs both marks in order; a lone mark gets just its line.
    if (m_in >= 0.0 && m_out > m_in)
        painter.fillRect(QRect(QPoint(x(m_in), 0), QPoint(x(m_out), height() - 1)), kTint);
    if (m_in >= 0.0) painter.fillRect(x(m_in) - 1, 0, 2, height(), kInColour);
    if (m_out >= 0.0) painter.fillRect(x(m_out) - 1, 0, 2, height(), kOutColour);
}

}  // namespace korvo::mainwindow
