// Turning and mirroring one frame of packed RGB pixels.
//
// Modes are defined on memory rows, row 0 first in memory. With bottom-up
// rows (row 0 is the bottom of the picture) they mean, as seen on screen:
//   0 no rotation, 1 a quarter turn clockwise, 2 a half turn, 3 a quarter
//   turn anticlockwise, 4 upside down, 5 mirrored left to right,
//   6 transposed with the top-left corner kept.
// Callers holding top-down rows pass views that start at the last row with a
// negative stride to get the same on-screen meaning.
#pragma once

#include <cstddef>
#include <cstdint>

namespace korvo::turnfilter {

inline constexpr std::int32_t kModeCount = 7;

// The frame routine's parameters: input size in pixels, bytes per pixel (3
// or 4) and the mode to apply.
struct FrameDesc {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t bytesPerPixel = 0;
    std::int32_t mode = 0;
};

// A plane given by the address of memory row 0 and the byte distance from one
// row to the next (negative for rows that run backwards through memory).
struct ConstPlane {
    const std::uint8_t* row0;
    std::ptrdiff_t stride;
};
struct Plane {
    std::uint8_t* row0;
    std::ptrdiff_t stride;
};

constexpr bool IsKnownMode(std::int32_t mode) {
    return mode >= 0 && mode < kModeCount;
}

// Quarter turns and the transpose exchange width and height.
constexpr bool SwapsSides(std::int32_t mode) {
    return mode == 1 || mode == 3 || mode == 6;
}

// The program's own name for a mode; "" for unknown modes.
const char* ModeLabel(std::int32_t mode);

// Writes the W x H frame at `src` into `dst` (W' x H', the output size of
// the mode). Rows are W x bytesPerPixel bytes back to back. Returns false,
// writing nothing, for null buffers, an unknown mode, a negative size or a
// pixel size other than 3 or 4; an empty frame writes nothing and succeeds.
bool RotateFrame(const std::uint8_t* src, const FrameDesc& desc, std::uint8_t* dst);

// The same over planes with their own strides; `dst` rows are W' pixels.
// The planes must hold H and H' rows of their strides.
bool RotateFrame(ConstPlane src, const FrameDesc& desc, Plane dst);

}  // namespace korvo::turnfilter
