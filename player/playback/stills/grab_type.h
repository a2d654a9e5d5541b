// The media type of the frames a channel's frame tap hands to BufferCB: the
// type's identifiers and its format block, which for video is a
// VIDEOINFOHEADER in its published 88-byte layout. Written and read on the
// channel's streaming thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/com/guid.h"

namespace korvo::playback {

inline constexpr GUID kMediaTypeVideo{
    0x73646976, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
inline constexpr GUID kSubtypeYuy2{
    0x32595559, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
inline constexpr GUID kSubtypeYv12{
    0x32315659, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
inline constexpr GUID kFormatVideoInfo{
    0x05589F80, 0xC356, 0x11CE, {0xBF, 0x01, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};

inline constexpr std::size_t kVideoInfoSize = 88;

struct GrabMediaType {
    GUID majortype = GUID_NULL;
    GUID subtype = GUID_NULL;
    GUID formattype = GUID_NULL;
    std::vector<std::uint8_t> format;
};

// Video in the video-info format, frames of `width` x `height` pixels of
// `bitCount` bits each; `subtype` GUID_NULL for frames no still can be made
// of.
GrabMediaType VideoGrabType(const GUID& subtype, int width, int height, int bitCount);

// Width and height from a video-info format block; false when the type is
// not video in that format or its block is absent or short.
bool GrabFrameSize(const GrabMediaType& type, int& width, int& height);

}  // namespace korvo::playback
