/*
 * Sizes, places and paints one line of text in a window of its own. Track takes the size from
 * SizeFor, and paintEvent draws with the same frame and margin, so the two must change together.
 * Text and colours cause a repaint only when they differ, as the controls call in on mouse moves.
 */
#include "player/controls/tracking_tip.h"

#include <QPainter>

namespace korvo::controls {
namespace {

// The text sits one pixel higher and lower than the font's line box (a
// negative top and bottom margin), so the tip is no taller than the row it
// covers.
constexpr int kVerticalMargin = -1;

}  // namespace

TrackingTip::TrackingTip(QWidget* owner, bool bordered)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                         Qt::WindowDoesNotAcceptFocus),
      m_bordered(bordered) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    // The font is copied here once; the owner has to pass on later font changes with setFont.
    if (owner != nullptr) setFont(owner->font());
}

void TrackingTip::SetColors(const QColor& background, const QColor& text) {
    if (background == m_background && text == m_textColor) return;
    m_background = background;
    m_textColor = text;
    update();
}

void TrackingTip::Track(const QString& text, const QPoint& topLeft) {
    if (text != m_text) {
        m_text = text;
        update();
    }
    setGeometry(QRect(topLeft, SizeFor(text)));
    if (!isVisible()) show();
    raise();
}

void TrackingTip::Deactivate() {
    hide();
}

QSize TrackingTip::SizeFor(const QString& text) const {
    const int frame = m_bordered ? 2 : 0;
    const QFontMetrics metrics(font());
    // With a line height of 16, a bordered tip is 16 - 2 + 2 = 16 pixels high and a plain one 14.
    return {metrics.horizontalAdvance(text) + frame,
            metrics.height() + 2 * kVerticalMargin + frame};
}

void TrackingTip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
    const int frame = m_bordered ? 1 : 0;
    if (m_bordered) {
        painter.setPen(m_textColor);
        // A one pixel outline reaches one pixel past the rectangle's width and height, hence the
        // -1 to keep it inside the window.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    painter.setPen(m_textColor);
    painter.setFont(font());
    const QFontMetrics metrics(font());
    // drawText takes the baseline, not the top: with an ascent of 12 and a border, y is 1 - 1 + 12
    // = 12.
    painter.drawText(frame, frame + kVerticalMargin + metrics.ascent(), m_text);
}

}  // namespace korvo::controls
