// The pane scaler: the element between a channel's decoder and its
// rotation filter that turns the decoded picture into RGB at the size it is
// shown at. A 640x480 picture in a 319x239 quad pane is then converted,
// turned and painted at 319x239, a quarter of the pixels, and painted
// without any scaling.
//
// The picture keeps its own size unless the shown size is at most three
// quarters of it both ways: single view, a magnified picture and large panes
// get every decoded pixel. Reducing halves the picture in 2x2 blocks (each
// pixel the mean of four, into 4:4:4 so that no colour sample of a 4:2:0
// picture is lost) as often as it stays at least the shown size, then scales
// the rest of the way while converting to RGB (linear), or, when that drops
// at most one row or column in ten, converts and then keeps the nearest
// pixel of each pixel out.
//
// A BT.601 4:2:0 picture (what the cameras send) kept at its size, or halved
// once with at most that slight a drop after (a quad pane), is converted by
// the scaler's own loops (pane_pixels.h) instead of GStreamer's converter:
// one pass, and the same colours in a pane and enlarged.
#pragma once

#include <gst/gst.h>

namespace korvo::playback {

// A new pane scaler, converting at the decoded size until a shown size is
// set.
GstElement* MakePaneScaler(const char* name);

// Any thread. The size the picture is shown at, in the element's own
// orientation (before a turn); 0x0 asks for the decoded size. A change is
// taken up with the next frame.
void SetShownSize(GstElement* scaler, int width, int height);

// The output size for a decoded picture of `width` x `height` shown at
// `shownWidth` x `shownHeight`.
void ScaledSize(int width, int height, int shownWidth, int shownHeight, int& outWidth,
                int& outHeight);

}  // namespace korvo::playback
