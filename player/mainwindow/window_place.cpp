/*
 * Saves and restores the window's rectangle and state through PlayerSettings. Restoring first
 * checks the rectangle against the screens present now.
 */
#include "player/mainwindow/window_place.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "player/mainwindow/player_settings.h"

namespace korvo::mainwindow {
namespace {

// The part of the window that must show on a screen to be moved back.
constexpr int kGrabbableSide = 40;

// Available geometry leaves out panels and docks, where the window could not be grabbed.
QList<QRect> ScreenAreas() {
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens()) areas << screen->availableGeometry();
    return areas;
}

}  // namespace

bool PlaceIsOnScreen(const QRect& place, const QList<QRect>& screens) {
    if (!place.isValid()) return false;
    for (const QRect& screen : screens) {
        // Each screen is judged alone. On a screen 1920 wide starting at 0, a window at x 1900
        // shares 20 pixels, fewer than 40, so it fails.
        const QRect shared = screen.intersected(place);
        if (shared.width() >= kGrabbableSide && shared.height() >= kGrabbableSide) return true;
    }
    return false;
}

void TakeWindowPlace(const QWidget& window, PlayerSettings& settings) {
    const bool special = window.isMaximized() || window.isFullScreen();
    const QRect normal = window.normalGeometry();
    // A maximized or full-screen window's geometry is the enlarged one, so the normal rectangle is
    // stored instead if Qt knows it.
    settings.place = special && normal.isValid() ? normal : window.geometry();
    settings.maximized = window.isMaximized();
    settings.fullScreen = window.isFullScreen();
}

void ApplyWindowPlace(QWidget& window, PlayerSettings& settings) {
    if (PlaceIsOnScreen(settings.place, ScreenAreas()))
        window.setGeometry(settings.place);
    else
        settings.place = QRect();
    // Clears just these two flags, so others such as minimized survive.
    Qt::WindowStates state = window.windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen);
    if (settings.maximized) state |= Qt::WindowMaximized;
    if (settings.fullScreen) state |= Qt::WindowFullScreen;
    window.setWindowState(state);
}

}  // namespace korvo::mainwindow
