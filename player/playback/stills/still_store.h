// Encoding and writing still pictures away from the streaming thread: a
// JPEG encode and a file write can take longer than a frame, and the thread
// that made the picture also feeds the channel's renderer.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "player/playback/stills/still_request.h"
#include "player/playback/stills/still_writer.h"

namespace korvo::playback {

class StillStore {
  public:
    using Done = std::function<void(const StillRequest& request, StillOutcome outcome,
                                    const std::string& error)>;

    StillStore() = default;
    // Waits for the picture in hand.
    ~StillStore();
    StillStore(const StillStore&) = delete;
    StillStore& operator=(const StillStore&) = delete;

    // Any thread. Writes `bmp` (a whole BMP file image) as the request asks
    // and calls `done` from the writing thread. A picture still in hand is
    // finished first, so pictures of one channel are written in order.
    void Store(std::vector<std::uint8_t> bmp, StillRequest request, Done done);
    // Returns once the picture in hand, if any, is written.
    void Wait();

  private:
    std::mutex mLock;
    std::thread mWorker;
};

}  // namespace korvo::playback
