/*
 * Loads a still, turns it in memory by a mode number and writes it as PNG to a new file. The
 * source is read and the mode checked before the target is created, so those failures leave no
 * file to clean up.
 */
#include "player/playback/stills/still_turn.h"

#include <QFile>
#include <QTransform>

namespace korvo::playback {

QImage TurnedAsShown(const QImage& picture, int mode) {
    switch (mode) {
        case 0:
            return picture;
        case 1:
            return picture.transformed(QTransform().rotate(90));
        case 2:
            return picture.transformed(QTransform().rotate(180));
        case 3:
            return picture.transformed(QTransform().rotate(270));
        case 4:
            return picture.mirrored(false, true);
        case 5:
            return picture.mirrored(true, false);
        case 6:
            // x and y swapped: the top-left corner stays where it is.
            return picture.transformed(QTransform(0, 1, 1, 0, 0, 0));
        default:
            return {};
    }
}

bool SaveTurnedStill(const std::string& from, int mode, const std::string& to, std::string& error) {
    const QImage picture(QString::fromStdString(from));
    if (picture.isNull()) {
        error = "the still picture cannot be read";
        return false;
    }
    const QImage turned = TurnedAsShown(picture, mode);
    if (turned.isNull()) {
        error = "the channel's rotation mode " + std::to_string(mode) + " is not known";
        return false;
    }
    QFile out(QString::fromStdString(to));
    // NewOnly makes the open fail when the path already exists, so the remove below only ever
    // concerns a file created here.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        error = "the picture file cannot be made";
        return false;
    }
    // QFile buffers its writes, so a full disk may show up only at the flush, after save has
    // returned true.
    if (!turned.save(&out, "PNG") || !out.flush()) {
        out.close();
        out.remove();
        error = "the picture could not be written (is the disk full?)";
        return false;
    }
    return true;
}

}  // namespace korvo::playback
