/*
 * Copies a number to or from a label's text, with one flag choosing the direction; a control that
 * is null or not a QLabel makes the call return false and changes nothing.
 */
#include "player/mainwindow/data_exchange.h"

#include <QLabel>

namespace korvo::mainwindow {
namespace {

QLabel* AsLabel(QWidget* control) {
    return qobject_cast<QLabel*>(control);
}

}  // namespace

QString FormatFloat(float value) {
    // Six significant digits, trailing zeros dropped: 119.9674 becomes 119.967 and 2.50 becomes
    // 2.5.
    return QString::asprintf("%.*g", 6, static_cast<double>(value));
}

bool DdxText(QWidget* control, float& value, bool save) {
    QLabel* label = AsLabel(control);
    if (!label) return false;
    if (!save) {
        label->setText(FormatFloat(value));
        return true;
    }
    bool ok = false;
    const float read = label->text().trimmed().toFloat(&ok);
    if (ok) value = read;
    return ok;
}

bool DdxText(QWidget* control, int& value, bool save) {
    QLabel* label = AsLabel(control);
    if (!label) return false;
    if (!save) {
        label->setText(QString::number(value));
        return true;
    }
    bool ok = false;
    const int read = label->text().trimmed().toInt(&ok);
    if (ok) value = read;
    return ok;
}

}  // namespace korvo::mainwindow
