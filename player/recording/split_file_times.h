// Where the files of a split lie in the recording, as the split reported
// them, by slot (0 the sound file, 1..4 the channels), in ms. A camera that
// was switched on later than the others has a file that begins later.
#pragma once

#include <array>
#include <cstdint>

namespace korvo::recording {

struct SplitFileTimes {
    // How long after the recording's start each file begins; -1 where no
    // file was written.
    std::array<std::int64_t, 5> lateMs{-1, -1, -1, -1, -1};
    // The first time written in each file, in its own times (a player
    // counts from it; the file's header counts its length from 0).
    std::array<std::int64_t, 5> firstMs{};
    // Where each channel's last picture lies after the recording's start;
    // -1 for none.
    std::array<std::int64_t, 5> lastPictureMs{-1, -1, -1, -1, -1};
};

}  // namespace korvo::recording
