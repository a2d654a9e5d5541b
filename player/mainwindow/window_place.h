// The window's place as remembered: taken from the window when it ends and
// given back at the next start when it still lies on a screen.
#pragma once

#include <QList>
#include <QRect>

class QWidget;

namespace korvo::mainwindow {

struct PlayerSettings;

// True when at least a corner of `place` big enough to grab lies on one of
// `screens` (a screen unplugged since, or a place far off, is not).
bool PlaceIsOnScreen(const QRect& place, const QList<QRect>& screens);

// Writes the window's normal rectangle and its maximized / full-screen state
// into `settings`.
void TakeWindowPlace(const QWidget& window, PlayerSettings& settings);

// Gives the window the remembered rectangle when it lies on a screen now,
// and the remembered state. A rectangle on no screen is dropped from
// `settings`, so that it is not written back.
void ApplyWindowPlace(QWidget& window, PlayerSettings& settings);

}  // namespace korvo::mainwindow
