// The tip window both tooltip controls drive: one line of text in a small
// frameless window that is placed exactly where the caller says, so the text
// it shows lies over the clipped text of the control. It never takes the
// mouse or the focus; the control beneath keeps both.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace korvo::controls {

class TrackingTip : public QWidget {
    Q_OBJECT

  public:
    // The tip is owned by `owner` and ends with it. `bordered` draws a one
    // pixel frame around the text.
    TrackingTip(QWidget* owner, bool bordered);

    void SetColors(const QColor& background, const QColor& text);
    // Shows `text` with its window's top-left corner at `topLeft` (screen
    // coordinates); an already shown tip moves and changes its text.
    void Track(const QString& text, const QPoint& topLeft);
    void Deactivate();

    QString text() const { return m_text; }
    QColor backgroundColor() const { return m_background; }
    QColor textColor() const { return m_textColor; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QSize SizeFor(const QString& text) const;

    bool m_bordered;
    QString m_text;
    QColor m_background;
    QColor m_textColor;
};

}  // namespace korvo::controls
