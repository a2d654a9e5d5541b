/*
 * Asks the slider's style where it puts groove and handle, reduces that to the start and length of
 * the handle centre's travel, and converts between seconds and x along it.
 */
#include "player/mainwindow/trackbar_scale.h"

#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <algorithm>

namespace korvo::mainwindow {

TrackbarScale::TrackbarScale(const QSlider& bar, double totalSeconds) : m_total(totalSeconds) {
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.orientation = bar.orientation();
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = bar.sliderPosition();
    option.sliderValue = bar.value();
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    const QRect groove =
        bar.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, &bar);
    const QRect handle =
        bar.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &bar);
    // The centre stays half a handle inside the groove: a groove 200 wide at 0 with a handle 10
    // wide gives a start of 5 and a span of 190.
    m_left = groove.left() + handle.width() / 2;
    m_span = std::max(0, groove.width() - handle.width());
}

double TrackbarScale::XOf(double seconds) const {
    if (!Valid()) return m_left;
    return m_left + std::clamp(seconds / m_total, 0.0, 1.0) * m_span;
}

double TrackbarScale::SecondsAt(double x) const {
    // Valid() has ruled out a zero span, so the division is defined.
    if (!Valid()) return 0.0;
    return std::clamp((x - m_left) / m_span, 0.0, 1.0) * m_total;
}

}  // namespace korvo::mainwindow
