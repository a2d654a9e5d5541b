// Decoding MPEG-4 Part 2 key pictures into packed RGB with the player's
// decoder: appsrc ! avdec_mpeg4 ! videoconvert ! appsink, one per picture.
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

// Decodes each of `inputs` (a VO/VOL header and a key picture) into the
// picture of the same place in `pictures`, one decoder for each, all of them
// started before the first is waited for. GStreamer must have been
// initialised. KVX_SUCCESS or kThumbDecodeFailed.
int DecodeKeyPictures(const std::vector<const std::vector<uint8_t>*>& inputs,
                      std::vector<RgbPicture>* pictures);

}  // namespace korvo::thumbnailer
