// The window's controls are laid out in dialog units of its 8-point font.
// One horizontal unit is a quarter of the font's average character width
// (6 px), one vertical unit an eighth of its height (13 px); results are
// rounded to the nearest pixel, halves away from zero.
#pragma once

#include <QRect>

namespace korvo::mainwindow {

constexpr int DialogUnitsToPixelsX(int units) {
    return units >= 0 ? (units * 6 + 2) / 4 : -((-units * 6 + 2) / 4);
}

constexpr int DialogUnitsToPixelsY(int units) {
    return units >= 0 ? (units * 13 + 4) / 8 : -((-units * 13 + 4) / 8);
}

// Each of the four values is converted on its own, as the template's
// coordinates are.
inline QRect DialogRectToPixels(int x, int y, int w, int h) {
    return QRect(DialogUnitsToPixelsX(x), DialogUnitsToPixelsY(y), DialogUnitsToPixelsX(w),
                 DialogUnitsToPixelsY(h));
}

}  // namespace korvo::mainwindow
