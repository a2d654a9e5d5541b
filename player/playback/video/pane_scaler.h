// The pane scaler: an element between a channel's decoder and its colour
// conversion that brings the picture down to the size it is shown at. A
// 640x480 picture in a 319x239 quad pane is then converted to RGB, turned
// and painted at 319x239, a quarter of the pixels, and painted without any
// scaling.
//
// The picture keeps its own size (the element passes frames through
// untouched) unless the shown size is at most three quarters of it both
// ways: single view, a magnified picture and large panes get every decoded
// pixel. Reducing halves the picture in 2x2 blocks (each pixel the mean of
// four) as often as it stays at least the shown size, then scales the rest
// of the way (linear, or the nearest pixel when that drops at most one row
// or column in ten), all in the decoder's planar format.
#pragma once

#include <gst/gst.h>

namespace korvo::playback {

// A new pane scaler, passing everything through until a shown size is set.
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
