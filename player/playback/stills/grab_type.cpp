/*
 * Builds a video format block byte by byte and reads the frame size back from it. Fields are
 * placed by fixed offset in little-endian order, so neither direction depends on the host's struct
 * layout or byte order.
 */
#include "player/playback/stills/grab_type.h"

#include <cstring>

namespace korvo::playback {
namespace {

// VIDEOINFOHEADER: rcSource, rcTarget (16 each), dwBitRate, dwBitErrorRate
// (4 each), AvgTimePerFrame (8), then the 40-byte BITMAPINFOHEADER.
constexpr std::size_t kBitmapHeader = 48;
constexpr std::size_t kBiWidth = kBitmapHeader + 4;
constexpr std::size_t kBiHeight = kBitmapHeader + 8;
constexpr std::size_t kBiPlanes = kBitmapHeader + 12;
constexpr std::size_t kBiBitCount = kBitmapHeader + 14;

// Low byte first: 720 (0x2D0) is stored as D0 02 00 00. The block must already reach at + 4 bytes,
// as nothing here grows it.
void Put32(std::vector<std::uint8_t>& block, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) block[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void Put16(std::vector<std::uint8_t>& block, std::size_t at, std::uint16_t value) {
    block[at] = static_cast<std::uint8_t>(value);
    block[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// The value is gathered unsigned and converted last, so C0 FD FF FF comes back as -576.
std::int32_t Get32(const std::vector<std::uint8_t>& block, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | block[at + i];
    return static_cast<std::int32_t>(value);
}

}  // namespace

GrabMediaType VideoGrabType(const GUID& subtype, int width, int height, int bitCount) {
    GrabMediaType type;
    type.majortype = MEDIATYPE_Video;
    type.subtype = subtype;
    type.formattype = FORMAT_VideoInfo;
    // Sized before the writes below; the fields they don't set stay zero.
    type.format.assign(kVideoInfoSize, 0);
    Put32(type.format, 8, static_cast<std::uint32_t>(width));  // rcSource.right
    Put32(type.format, 12, static_cast<std::uint32_t>(height));
    Put32(type.format, kBitmapHeader, 40);  // biSize
    Put32(type.format, kBiWidth, static_cast<std::uint32_t>(width));
    Put32(type.format, kBiHeight, static_cast<std::uint32_t>(height));
    Put16(type.format, kBiPlanes, 1);
    Put16(type.format, kBiBitCount, static_cast<std::uint16_t>(bitCount));
    return type;
}

bool GrabFrameSize(const GrabMediaType& type, int& width, int& height) {
    if (!(type.majortype == MEDIATYPE_Video) || !(type.formattype == FORMAT_VideoInfo) ||
        type.format.size() < kVideoInfoSize) {
        return false;
    }
    width = Get32(type.format, kBiWidth);
    // INT32_MIN has no positive counterpart, so it is left negative, and the converters' size
    // check then refuses it.
    height = Get32(type.format, kBiHeight);
    // Top-down frames declare a negative height; the rows are counted alike.
    if (height < 0 && height > INT32_MIN) height = -height;
    return true;
}

}  // namespace korvo::playback
