// Icons and bitmaps of the window, by their resource numbers. Icons come
// from the desktop's icon theme when it has them and otherwise from pictures
// drawn here, so every button shows one on any desktop.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace korvo::mainwindow {

enum ResourceImage {
    kIconApplication = 128,
    kIconPause = 134,
    kIconPlay = 135,
    kIconStop = 137,
    kIconMuted = 140,
    kIconSound = 141,
    kIconPrevious = 146,
    kIconNext = 147,
    kBitmapPlayListUp = 152,
    kBitmapPlayListDown = 153,
    kIconRotateRight = 170,
    kIconRotateLeft = 171,
};

// A null icon for a number that is not an icon of the window.
QIcon LoadIconResource(int id);
// Always our own picture; a null pixmap for a number that is not a bitmap.
QPixmap LoadBitmapResource(int id);

}  // namespace korvo::mainwindow
