// The window's picture buttons.
#pragma once

#include <QPixmap>
#include <QPushButton>

// A push button that shows only its icon once it has one, while its text
// stays the control's text (for accessibility and lookup).
class IconPushButton : public QPushButton {
  public:
    IconPushButton(const QString& text, QWidget* parent);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// A button drawn entirely from two bitmaps: one when up, one while pressed.
class BitmapButton : public QPushButton {
  public:
    explicit BitmapButton(QWidget* parent);

    void LoadBitmaps(const QPixmap& up, const QPixmap& down);
    // Resizes the button to its up bitmap.
    void SizeToContent();
    const QPixmap& UpBitmap() const { return m_up; }
    const QPixmap& DownBitmap() const { return m_down; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QPixmap m_up;
    QPixmap m_down;
};
