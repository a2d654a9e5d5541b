/*
 * Writes a picture size into the fields of an MPEG-4 layer header, which lie across byte
 * boundaries, and separately looks up a size's index in a fixed table.
 */
#include "splitter/write/vol_header.h"

namespace kvx_write_detail {

void PatchVolSize(uint8_t* vol, uint32_t width, uint32_t height) {
    // Without the mask, a width of 8192 or more would spill into the bits kept in byte 13.
    width &= 0x1FFF;
    height &= 0x1FFF;
    // Layout: byte 13 low nibble = width 12..9, byte 14 = width 8..1,
    // byte 15 = width 0 | marker | height 12..7, byte 16 = height 6..0 | marker.
    vol[13] = static_cast<uint8_t>((vol[13] & 0xF0) | (width >> 9));
    vol[14] = static_cast<uint8_t>(width >> 1);
    // For 640 x 480 with both markers set, bytes 14 to 16 become 0x40, 0x43 and 0xC1.
    vol[15] = static_cast<uint8_t>(((width & 1) << 7) | (vol[15] & 0x40) | (height >> 7));
    vol[16] = static_cast<uint8_t>(((height & 0x7F) << 1) | (vol[16] & 0x01));
}

uint8_t ResolutionIndex(uint32_t width, uint32_t height) {
    struct Size {
        uint32_t width, height;
    };
    static constexpr Size kSizes[] = {{160, 128}, {176, 144}, {320, 240},  {320, 256},  {352, 288},
                                      {640, 480}, {800, 600}, {1024, 768}, {1600, 1200}};
    for (uint8_t i = 0; i < sizeof(kSizes) / sizeof(kSizes[0]); ++i) {
        if (kSizes[i].width == width && kSizes[i].height == height) return i;
    }
    // This is also the index of 320 x 240, so the result does not tell the two cases apart.
    return 2;
}

}  // namespace kvx_write_detail
