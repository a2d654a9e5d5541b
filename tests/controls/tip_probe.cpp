/*
 * Examines tips from the outside, by searching Qt's top-level windows for them and by rendering a
 * tip to an image whose pixels are then counted or compared.
 */
#include "tip_probe.h"

#include <QApplication>
#include <QHash>
#include <QImage>

namespace tip_probe {

QList<korvo::controls::TrackingTip*> AllTips() {
    QList<korvo::controls::TrackingTip*> tips;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* tip = qobject_cast<korvo::controls::TrackingTip*>(window)) tips.append(tip);
    }
    return tips;
}

korvo::controls::TrackingTip* ShownTip() {
    korvo::controls::TrackingTip* shown = nullptr;
    for (korvo::controls::TrackingTip* tip : AllTips()) {
        if (!tip->isVisible()) continue;
        // With two tips visible the answer is null, so a test that expects one tip fails instead
        // of inspecting an arbitrary one.
        if (shown != nullptr) return nullptr;
        shown = tip;
    }
    return shown;
}

QColor DominantColor(QWidget* tip) {
    const QImage image = tip->grab().toImage();
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y)];
    QRgb best = 0;
    // Starts below any real count, so the first colour is always taken. Between equal counts the
    // hash's order decides.
    int bestCount = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > bestCount) {
            best = it.key();
            bestCount = it.value();
        }
    }
    return QColor::fromRgb(best);
}

// The match is exact, so a pixel blended at the edge of a letter does not count; one fully
// coloured pixel is enough.
bool HasPixelOf(QWidget* tip, const QColor& color) {
    const QImage image = tip->grab().toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == color.rgb()) return true;
    return false;
}

}  // namespace tip_probe
