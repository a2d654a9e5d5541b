// The range marked with `i` and `o`, drawn over the trackbar: a line at
// each mark and a tint between them. It takes no input: the trackbar under
// it works as before.
#pragma once

#include <QWidget>

class QSlider;

namespace korvo::mainwindow {

class RangeMarks : public QWidget {
  public:
    explicit RangeMarks(QSlider* bar);

    // Marks in seconds of play time, negative for none.
    void Show(double inSeconds, double outSeconds, double totalSeconds);

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QSlider* m_bar;
    double m_in = -1.0;
    double m_out = -1.0;
    double m_total = 0.0;
};

}  // namespace korvo::mainwindow
