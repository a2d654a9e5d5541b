// A click on the activity strips over the window's trackbar, as a user
// seeks by clicking the timeline: shared by the window tests and the
// benchmarks that drive the window.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWidget>

namespace korvo::test {

// The x, in the strips' coordinates (they span the bar), where the
// handle's centre stands at `share` (0 to 1) of its travel along the groove.
inline int StripX(QSlider* bar, double share) {
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = Qt::Horizontal;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    const QRect groove =
        bar->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, bar);
    const QRect handle =
        bar->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, bar);
    return groove.left() + handle.width() / 2 + qRound(share * (groove.width() - handle.width()));
}

// Clicks `strips` (the strips widget over `bar`) at StripX; returns the x
// clicked.
inline int ClickStripsAt(QSlider* bar, QWidget* strips, double share) {
    const int x = StripX(bar, share);
    QTest::mouseClick(strips, Qt::LeftButton, {}, QPoint(x, strips->height() / 2));
    return x;
}

}  // namespace korvo::test
