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

// Clicks `strips` (the strips widget over `bar`) where the handle's centre
// stands at `share` (0 to 1) of its travel along the groove; returns the x
// clicked, in the strips' coordinates.
inline int ClickStripsAt(QSlider* bar, QWidget* strips, double share) {
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = Qt::Horizontal;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    const QRect groove =
        bar->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, bar);
    const QRect handle =
        bar->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, bar);
    const int x =
        groove.left() + handle.width() / 2 + qRound(share * (groove.width() - handle.width()));
    QTest::mouseClick(strips, Qt::LeftButton, {}, QPoint(x, strips->height() / 2));
    return x;
}

}  // namespace korvo::test
