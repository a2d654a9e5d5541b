// Fixed places in the recorder's container that the splitter and the player
// both rely on. Values only, so a reader that links none of the splitter can
// include it.
#pragma once

#include <array>
#include <cstdint>

namespace kvx_layout {

// {75B22630-668E-11CF-A6D9-00AA0062CE6C}, the Header Object's identifier, as
// its 16 bytes open every container file.
inline constexpr std::array<std::uint8_t, 16> kHeaderObjectId = {
    0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11, 0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};

// The File Properties Object's send duration (u64, 100 ns units) when that
// object comes first in the header, as the recorder and the splitter always
// place it.
inline constexpr std::uint64_t kSendDurationOffset = 102;

}  // namespace kvx_layout
