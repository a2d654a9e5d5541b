#include "player/playback/stills/still_picture.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace korvo::playback {
namespace {

constexpr std::size_t kFileHeader = 14;
constexpr std::size_t kInfoHeader = 40;
// Sizes beyond this give BMP fields that no longer fit 32 bits.
constexpr std::int64_t kMaxPixels = std::numeric_limits<std::int32_t>::max() / 4;

bool PlausibleSize(int width, int height) {
    return width > 0 && height > 0 && std::int64_t{width} * height <= kMaxPixels;
}

std::uint8_t Clamp(double value) {
    // Truncation toward zero first, then the clamp.
    const auto whole = static_cast<std::int64_t>(value);
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(whole, 0, 255));
}

void PutBgr(std::uint8_t* at, double blue, double green, double red) {
    at[0] = Clamp(blue);
    at[1] = Clamp(green);
    at[2] = Clamp(red);
}

// The picture row that source row `r` becomes: bottom row first.
std::uint8_t* PictureRow(std::vector<std::uint8_t>& picture, int width, int height, int r) {
    return picture.data() + std::size_t(height - 1 - r) * std::size_t(width) * 3;
}

// A byte of the frame; `fallback` for the chroma of an odd last pixel,
// whose pair the frame does not hold.
std::uint8_t At(const std::uint8_t* frame, std::size_t length, std::size_t index,
                std::uint8_t fallback) {
    return index < length ? frame[index] : fallback;
}

void Put32(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void Put16(std::uint8_t* at, std::uint16_t value) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

}  // namespace

std::size_t Yuy2FrameBytes(int width, int height) {
    return PlausibleSize(width, height) ? std::size_t(width) * std::size_t(height) * 2 : 0;
}

std::size_t Yv12FrameBytes(int width, int height) {
    if (!PlausibleSize(width, height)) return 0;
    const std::size_t chroma = std::size_t(width / 2) * std::size_t(height / 2);
    return std::size_t(width) * std::size_t(height) + 2 * chroma;
}

bool ConvertYuy2(const std::uint8_t* frame, std::size_t length, int width, int height,
                 std::vector<std::uint8_t>& picture) {
    const std::size_t needed = Yuy2FrameBytes(width, height);
    if (frame == nullptr || needed == 0 || length < needed) return false;
    picture.assign(std::size_t(width) * std::size_t(height) * 3, 0);
    for (int r = 0; r < height; ++r) {
        std::uint8_t* out = PictureRow(picture, width, height, r);
        for (int c = 0; c < width; ++c, out += 3) {
            const std::size_t n = std::size_t(r) * std::size_t(width) + std::size_t(c);
            const double y = frame[2 * n];
            const double u = At(frame, length, 4 * (n / 2) + 1, 128) - 128.0;
            const double v = At(frame, length, 4 * (n / 2) + 3, 128) - 128.0;
            const double l = 1.164 * (y - 16.0);
            PutBgr(out, l + 2.017 * u, l - 0.392 * u - 0.813 * v, l + 1.596 * v);
        }
    }
    return true;
}

bool ConvertYv12(const std::uint8_t* frame, std::size_t length, int width, int height,
                 std::vector<std::uint8_t>& picture) {
    const std::size_t needed = Yv12FrameBytes(width, height);
    if (frame == nullptr || needed == 0 || length < needed) return false;
    const std::size_t luma = std::size_t(width) * std::size_t(height);
    const std::size_t chroma = std::size_t(width / 2) * std::size_t(height / 2);
    const std::size_t vPlane = luma;
    const std::size_t uPlane = luma + chroma;
    picture.assign(luma * 3, 0);
    for (int r = 0; r < height; ++r) {
        std::uint8_t* out = PictureRow(picture, width, height, r);
        for (int c = 0; c < width; ++c, out += 3) {
            const double y = frame[std::size_t(r) * std::size_t(width) + std::size_t(c)];
            const std::size_t k =
                std::size_t(r / 2) * std::size_t(width / 2) + std::size_t(c / 2);
            // Odd sizes put the last column's and row's k past its plane.
            const double v = (k < chroma ? frame[vPlane + k] : 128) - 128.0;
            const double u = (k < chroma ? frame[uPlane + k] : 128) - 128.0;
            // Full-range luma; the green factors are the ones that go with
            // these red and blue factors (0.698001 belongs to V, not U).
            PutBgr(out, y + 1.732446 * u, y - 0.337633 * u - 0.698001 * v, y + 1.370705 * v);
        }
    }
    return true;
}

std::vector<std::uint8_t> MakeBmpFile(int width, int height,
                                      const std::vector<std::uint8_t>& picture) {
    if (!PlausibleSize(width, height)) return {};
    const std::size_t row = std::size_t(width) * 3;
    const std::size_t stride = (row + 3) & ~std::size_t{3};
    if (picture.size() < row * std::size_t(height)) return {};
    const std::size_t pixels = stride * std::size_t(height);
    std::vector<std::uint8_t> file(kFileHeader + kInfoHeader + pixels, 0);
    std::uint8_t* h = file.data();
    h[0] = 'B';
    h[1] = 'M';
    Put32(h + 2, static_cast<std::uint32_t>(file.size()));
    Put32(h + 10, kFileHeader + kInfoHeader);  // offset of the pixels
    Put32(h + 14, kInfoHeader);
    Put32(h + 18, static_cast<std::uint32_t>(width));
    Put32(h + 22, static_cast<std::uint32_t>(height));  // positive: bottom row first
    Put16(h + 26, 1);                                   // planes
    Put16(h + 28, 24);                                  // bits per pixel
    // compression, image size, resolutions and colour counts stay 0
    for (int r = 0; r < height; ++r) {
        std::memcpy(h + kFileHeader + kInfoHeader + std::size_t(r) * stride,
                    picture.data() + std::size_t(r) * row, row);
    }
    return file;
}

}  // namespace korvo::playback
