// The activity timeline: along the lower edge of the trackbar, one thin
// strip per channel whose shade at each place shows how many coded bytes
// that channel's pictures took in that second, against the busiest second
// of the recording: a still scene stays pale, motion turns dark. Seconds in
// a stretch of activity are blue. A click asks to go to the time under the
// cursor.
#pragma once

#include <QWidget>
#include <functional>

#include "player/recording/recording_activity.h"

class QSlider;

namespace korvo::mainwindow {

class ActivityStrips : public QWidget {
  public:
    // Lies on `bar`, across its width, along its lower edge.
    explicit ActivityStrips(QSlider* bar);

    // What to show: null or empty figures hide the strips.
    void Show(const korvo::recording::RecordingActivity* figures, double totalSeconds);
    void OnSeek(std::function<void(double)> seek) { m_seek = std::move(seek); }

    static constexpr int kStripHeight = 2;
    static constexpr int kStrips = 4;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void FollowBar();
    void PaintStrip(class QPainter& painter, const class TrackbarScale& scale,
                    const korvo::recording::ChannelActivity& channel, int row,
                    std::uint64_t peak);

    QSlider* m_bar;
    const korvo::recording::RecordingActivity* m_figures = nullptr;
    double m_total = 0.0;
    std::function<void(double)> m_seek;
};

}  // namespace korvo::mainwindow
