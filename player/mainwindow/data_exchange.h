// Moving member values in and out of the window's statics, the way the
// window's data exchange shows them: floats with six significant digits,
// integers in decimal.
#pragma once

#include <QWidget>

namespace korvo::mainwindow {

// With `save` false the value is written into the control's text; with
// `save` true the text is read back, and false is returned (the value kept)
// when it is not a number.
bool DdxText(QWidget* control, float& value, bool save);
bool DdxText(QWidget* control, int& value, bool save);

QString FormatFloat(float value);

}  // namespace korvo::mainwindow
