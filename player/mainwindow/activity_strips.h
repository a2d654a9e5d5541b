// The activity timeline: along the lower edge of the trackbar, one thin
// strip per channel whose shade at each place shows how many coded bytes
// that channel's pictures took in that second, against the busiest second
// of the recording: a still scene stays pale, motion turns dark. Seconds in
// a stretch of activity are blue. A click asks to go to the time under the
// cursor.
//
// The strips are painted once into a picture kept for as long as the
// figures, the trackbar's geometry and the widget's size stay the same: the
// trackbar repaints with every move of its handle, and the strips with it.
#pragma once

#include <QImage>
#include <QWidget>
#include <array>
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
    // What the kept picture was painted from.
    struct PictureKey {
        QSize size;
        double ratio = 1.0;
        double left = 0.0;
        double right = 0.0;
        double total = 0.0;
        std::array<const std::uint64_t*, kStrips> bytes{};
        std::array<std::size_t, kStrips> seconds{};
        bool operator==(const PictureKey&) const = default;
    };

    void FollowBar();
    PictureKey KeyFor(const class TrackbarScale& scale) const;
    void PaintStrips(const class TrackbarScale& scale);
    void PaintStrip(class QPainter& painter, const class TrackbarScale& scale,
                    const korvo::recording::ChannelActivity& channel, int row,
                    std::uint64_t peak);

    QSlider* m_bar;
    const korvo::recording::RecordingActivity* m_figures = nullptr;
    double m_total = 0.0;
    std::function<void(double)> m_seek;
    QImage m_picture;
    PictureKey m_pictureKey;
};

}  // namespace korvo::mainwindow
