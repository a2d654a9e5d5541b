// A still picture turned the way its pane shows it, saved losslessly. The
// frame tap takes pictures as recorded (before the rotation filter); a
// still that stands for what the user saw is turned afterwards, by the
// rotation filter's mode numbers.
#pragma once

#include <QImage>
#include <string>

namespace korvo::playback {

// `picture` as rotation mode `mode` shows it: 0 as recorded, 1 a quarter
// turn clockwise, 2 a half turn, 3 a quarter turn anticlockwise, 4 upside
// down, 5 mirrored left to right, 6 transposed (top-left corner kept).
// Other modes give a null image.
QImage TurnedAsShown(const QImage& picture, int mode);

// Reads the still at `from` (any format Qt reads, here the BMP a channel
// graph wrote), turns it by `mode` and writes it to `to` as PNG, never
// replacing a file. False, with `error` set and nothing left at `to`, on
// any failure.
bool SaveTurnedStill(const std::string& from, int mode, const std::string& to, std::string& error);

}  // namespace korvo::playback
