/*
 * Formats a time and paints it into a mapped I420 frame. BurnTime measures the box, fills it in
 * all three planes, then draws the glyphs over it in luma alone. The size functions and the
 * drawing loop share the same cell width and padding, so a change to one must be made in the
 * other.
 */
#include "player/playback/export/time_burn.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace korvo::playback {
namespace {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
constexpr int kPad = 1;  // font dots around the text inside the box
// Ink and paper are luma values; the neutral value goes into both chroma planes and makes the box
// grey, without colour.
constexpr std::uint8_t kInk = 235;
constexpr std::uint8_t kPaper = 16;
constexpr std::uint8_t kNeutral = 128;

// Rows of each glyph, the top row first; bit 4 is the left dot.
using Glyph = std::array<std::uint8_t, kGlyphHeight>;
// GlyphOf indexes this by position: digits at their own value, then the colon at 10 and the point
// at 11.
constexpr std::array<Glyph, 12> kGlyphs{{
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E},  // 0
    {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},  // 1
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F},  // 2
    {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},  // 3
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02},  // 4
    {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},  // 5
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E},  // 6
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},  // 7
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E},  // 8
    {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},  // 9
    {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00},  // :
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C},  // .
}};

// The glyph of `c`; null for characters the font lacks (drawn as blanks).
const Glyph* GlyphOf(char c) {
    if (c >= '0' && c <= '9') return &kGlyphs[static_cast<std::size_t>(c - '0')];
    if (c == ':') return &kGlyphs[10];
    if (c == '.') return &kGlyphs[11];
    return nullptr;
}

// Does no clipping: the caller must keep the rectangle inside the plane.
void FillRect(std::uint8_t* plane, int stride, int x, int y, int w, int h, std::uint8_t value) {
    for (int row = y; row < y + h; ++row) {
        std::uint8_t* line = plane + static_cast<std::ptrdiff_t>(row) * stride;
        for (int col = x; col < x + w; ++col) line[col] = value;
    }
}

// Paints only the set dots, so the box must be filled beforehand. Column 0 tests bit 4, and each
// dot becomes a square of kBurnScale pixels.
void DrawGlyph(std::uint8_t* luma, int stride, int x, int y, const Glyph& glyph) {
    for (int row = 0; row < kGlyphHeight; ++row)
        for (int col = 0; col < kGlyphWidth; ++col)
            if (glyph[static_cast<std::size_t>(row)] & (0x10 >> col))
                FillRect(luma, stride, x + col * kBurnScale, y + row * kBurnScale, kBurnScale,
                         kBurnScale, kInk);
}

}  // namespace

std::string FormatBurnTime(double seconds) {
    // Rounding to whole milliseconds before splitting lets the carry reach every field: 59.9996 s
    // becomes 60000 ms and prints 00:01:00.000. Hours are not wrapped at 24.
    const long long ms = seconds > 0.0 ? std::llround(seconds * 1000.0) : 0;
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%03lld", ms / 3600000, ms / 60000 % 60,
                  ms / 1000 % 60, ms % 1000);
    return text;
}

int BurnBoxWidth(const std::string& text) {
    const int cells = static_cast<int>(text.size());
    // The last cell needs no gap after it, hence the -1. Twelve characters take (12 * 6 - 1 + 2) *
    // 2 = 146 pixels.
    return (cells * (kGlyphWidth + 1) - 1 + 2 * kPad) * kBurnScale;
}

int BurnBoxHeight() {
    return (kGlyphHeight + 2 * kPad) * kBurnScale;
}

bool BurnTime(GstVideoFrame& frame, const std::string& text) {
    if (GST_VIDEO_FRAME_FORMAT(&frame) != GST_VIDEO_FORMAT_I420) return false;
    const int width = GST_VIDEO_FRAME_WIDTH(&frame);
    const int height = GST_VIDEO_FRAME_HEIGHT(&frame);
    // Even corners and sizes, so the box covers whole chroma samples.
    const int boxW = (BurnBoxWidth(text) + 1) & ~1;
    const int boxH = (BurnBoxHeight() + 1) & ~1;
    // Clearing the low bit rounds down, also below zero, so a box that does not fit stays negative
    // for the check below. In a 1280x960 frame a 146x18 box lands at (1128, 936).
    const int x = (width - kBurnMargin - boxW) & ~1;
    const int y = (height - kBurnMargin - boxH) & ~1;
    if (x < 0 || y < 0) return false;
    auto* luma = static_cast<std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
    const int lumaStride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0);
    FillRect(luma, lumaStride, x, y, boxW, boxH, kPaper);
    // I420 chroma has half the luma's width and height, so the even corner and size halve exactly.
    for (int plane = 1; plane <= 2; ++plane)
        FillRect(static_cast<std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, plane)),
                 GST_VIDEO_FRAME_PLANE_STRIDE(&frame, plane), x / 2, y / 2, boxW / 2, boxH / 2,
                 kNeutral);
    int at = x + kPad * kBurnScale;
    for (char c : text) {
        if (const Glyph* glyph = GlyphOf(c))
            DrawGlyph(luma, lumaStride, at, y + kPad * kBurnScale, *glyph);
        // Moves on for characters without a glyph too, matching BurnBoxWidth, which counts every
        // character.
        at += (kGlyphWidth + 1) * kBurnScale;
    }
    return true;
}

}  // namespace korvo::playback
