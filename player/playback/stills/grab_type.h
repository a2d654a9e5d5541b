// The media type of the frames a channel's frame tap hands to BufferCB: the
// type's identifiers and its format block, which for video is a
// VIDEOINFOHEADER in its published 88-byte layout. Written and read on the
// channel's streaming thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/com/guid.h"
#include "platform/com/media_types.h"

namespace korvo::playback {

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
