// From a tapped YUV frame to the 24-bit picture of a still and its BMP
// file. A picture is width x height pixels of blue, green, red, rows of
// exactly 3 x width bytes, the bottom row first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvo::playback {

// Bytes a whole frame of that size holds; 0 for sizes no frame can have.
std::size_t Yuy2FrameBytes(int width, int height);
std::size_t Yv12FrameBytes(int width, int height);

// Packed 4:2:2 (Y0 U Y1 V), top row first. False, leaving `picture` alone,
// when `length` is short of a whole frame or the size is impossible.
bool ConvertYuy2(const std::uint8_t* frame, std::size_t length, int width, int height,
                 std::vector<std::uint8_t>& picture);
// Planar 4:2:0: Y plane, then V, then U, each chroma plane (w/2) x (h/2).
bool ConvertYv12(const std::uint8_t* frame, std::size_t length, int width, int height,
                 std::vector<std::uint8_t>& picture);

// The BMP file of a picture: the two headers (file size and image size
// counting the rows as stored), then the rows padded to 4 bytes each, as
// every reader of the format expects.
std::vector<std::uint8_t> MakeBmpFile(int width, int height, const std::vector<std::uint8_t>& picture);

}  // namespace korvo::playback
