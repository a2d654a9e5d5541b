/*
 * Two push buttons with their own painting: one has the style draw it without text once an icon is
 * set, the other paints nothing but its pixmap.
 */
#include "player/mainwindow/icon_buttons.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

IconPushButton::IconPushButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    setAutoDefault(false);
    setIconSize(QSize(24, 24));
}

void IconPushButton::paintEvent(QPaintEvent*) {
    QStyleOptionButton option;
    initStyleOption(&option);
    if (!icon().isNull()) option.text.clear();
    QStylePainter painter(this);
    painter.drawControl(QStyle::CE_PushButton, option);
}

BitmapButton::BitmapButton(QWidget* parent) : QPushButton(parent) {
    setAutoDefault(false);
}

void BitmapButton::LoadBitmaps(const QPixmap& up, const QPixmap& down) {
    m_up = up;
    m_down = down;
    update();
}

void BitmapButton::SizeToContent() {
    // Device-independent size: a pixmap 40 pixels wide with a pixel ratio of 2 makes the button 20
    // wide.
    if (!m_up.isNull()) resize(m_up.deviceIndependentSize().toSize());
}

void BitmapButton::paintEvent(QPaintEvent*) {
    // Without a down bitmap, the up bitmap also serves while pressed.
    const QPixmap& bitmap = isDown() && !m_down.isNull() ? m_down : m_up;
    if (bitmap.isNull()) return;
    QPainter painter(this);
    painter.drawPixmap(rect(), bitmap);
}
