// Decoding one MPEG-4 Part 2 key picture into packed RGB with the player's
// decoder: appsrc ! avdec_mpeg4 ! videoconvert ! appsink.
#pragma once

#include <cstdint>
#include <vector>

namespace korvo::thumbnailer {

// Packed 8-bit RGB, rows top first, width * 3 bytes each, back to back.
struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
};

// Decodes `bytes` (a VO/VOL header and a key picture). GStreamer must have
// been initialised. KVX_SUCCESS or kThumbDecodeFailed.
int DecodeKeyPicture(const std::vector<uint8_t>& bytes, RgbPicture* picture);

}  // namespace korvo::thumbnailer
