// The MPEG-4 VO/VOL header every video channel file starts with, and the
// recorder's resolution index.
#pragma once

#include <cstdint>

namespace kvx_write_detail {

// Video object and video object layer start codes, then a simple-profile
// layer: 30000 ticks a second, no fixed rate, 640 x 480, progressive.
inline constexpr uint8_t kVolTemplate[19] = {0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01,
                                             0x20, 0x00, 0xC8, 0x88, 0xBA, 0x98, 0x51,
                                             0x40, 0x43, 0xC1, 0x41, 0x83};

// Replaces the 13-bit width and height fields of a 19-byte header, keeping
// every other bit (the marker bits included).
void PatchVolSize(uint8_t* vol, uint32_t width, uint32_t height);

// Index 0..8 of the recorder's resolution table; 2 for any other size.
uint8_t ResolutionIndex(uint32_t width, uint32_t height);

}  // namespace kvx_write_detail
