// What a user sees of the tips: the shown tip windows of the application,
// their place on the screen and the colour that fills most of them.
#pragma once

#include <QColor>
#include <QList>
#include <QRect>

#include "player/controls/tracking_tip.h"

namespace tip_probe {

// Every tip window of the application, shown or not.
QList<korvo::controls::TrackingTip*> AllTips();
// The one tip on the screen, or null when none (or more than one) is shown.
korvo::controls::TrackingTip* ShownTip();
// The colour of most pixels of the tip as it paints itself.
QColor DominantColor(QWidget* tip);
// True when some pixel of the tip has `color` (the text is drawn).
bool HasPixelOf(QWidget* tip, const QColor& color);

}  // namespace tip_probe
