// The 2x2 mosaic of a recording's channels: channel 1 top left, 2 top
// right, 3 bottom left, 4 bottom right. Each picture is turned as the user
// chose for its channel and fitted into its quadrant keeping its aspect,
// centred; the rest is black.
#pragma once

#include <QImage>

#include "thumbnailer/picture_decode.h"

namespace korvo::thumbnailer {

// The mosaic's size for channel pictures of `width` x `height`: two by two
// of them, made smaller to fit `limit` x `limit` (never larger), in whole
// quadrants of at least one pixel.
QSize MosaicSize(int width, int height, int limit);

// A black mosaic of `size`.
QImage BlankMosaic(QSize size);

// Turns `picture` by rotation mode `mode` (0..6, as the rotation filter
// defines them on screen; any other mode leaves it as it is) and places it
// in quadrant `channel` (0..3) of `mosaic`. False when it cannot be turned.
bool PlaceChannel(const RgbPicture& picture, int mode, int channel, QImage* mosaic);

}  // namespace korvo::thumbnailer
