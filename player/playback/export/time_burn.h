// The recording time burnt into a picture: "HH:MM:SS.mmm" in light digits
// on a dark box, drawn straight into an I420 frame's planes with a small
// built-in 5x7 font (no font files, same pixels on every machine).
#pragma once

#include <gst/video/video.h>

#include <string>

namespace korvo::playback {

// `seconds` (rounded to the millisecond, negative as 0) as HH:MM:SS.mmm.
std::string FormatBurnTime(double seconds);

// Each glyph cell is kBurnScale pixels a font dot.
inline constexpr int kBurnScale = 2;
inline constexpr int kBurnMargin = 6;  // between the box and the frame's edges

// The box `text` takes in a frame: its size in pixels.
int BurnBoxWidth(const std::string& text);
int BurnBoxHeight();

// Draws `text` in its box at the frame's bottom-right corner. The frame
// must be mapped writable and I420; other formats and frames too small
// for the box are left alone (false).
bool BurnTime(GstVideoFrame& frame, const std::string& text);

}  // namespace korvo::playback
