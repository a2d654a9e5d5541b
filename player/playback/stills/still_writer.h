// Making one still picture of a tapped frame and writing it to its file, on
// the channel's streaming thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "player/playback/stills/grab_type.h"
#include "player/playback/stills/still_request.h"

namespace korvo::playback {

enum class StillOutcome {
    Written,
    // The frame cannot be made into a picture (another subtype, a buffer
    // short of a whole frame): the request should wait for another.
    NoPicture,
    // The picture was made but its file could not be written; `error` says
    // why. A file that was not written whole is not left behind.
    Failed,
};

StillOutcome WriteStill(const GrabMediaType& type, const std::uint8_t* frame, std::size_t length,
                        const StillRequest& request, std::string& error);

// The two halves of WriteStill. The picture of a frame as a BMP file image;
// false when the frame cannot be made into one (NoPicture).
bool MakeStillPicture(const GrabMediaType& type, const std::uint8_t* frame, std::size_t length,
                      std::vector<std::uint8_t>& bmp);
// Encodes the picture as the request asks and writes its file.
StillOutcome StoreStill(std::vector<std::uint8_t> bmp, const StillRequest& request,
                        std::string& error);

}  // namespace korvo::playback

namespace korvo::playback {

// Removes the file a still was to be written to when nothing was written
// into it: the empty file that reserved its name.
void DiscardStillPlaceholder(const std::string& path);

}  // namespace korvo::playback
