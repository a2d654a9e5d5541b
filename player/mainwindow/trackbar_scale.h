// Where a play time lies along the trackbar 1029: under the centre of the
// handle that stands for it, so that what is drawn on or under the
// trackbar meets the handle wherever the style puts its groove.
#pragma once

class QSlider;

namespace korvo::mainwindow {

class TrackbarScale {
  public:
    // `totalSeconds` is the time the trackbar's full range stands for.
    TrackbarScale(const QSlider& bar, double totalSeconds);

    bool Valid() const { return m_total > 0.0 && m_span > 0; }
    // x in the trackbar's coordinates.
    double XOf(double seconds) const;
    // The time under x, held to the trackbar's range.
    double SecondsAt(double x) const;

  private:
    double m_total = 0.0;
    int m_left = 0;  // x of the handle's centre at the start
    int m_span = 0;  // pixels from start to end
};

}  // namespace korvo::mainwindow
