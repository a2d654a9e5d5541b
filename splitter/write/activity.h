// Gathering the activity figures inside the split loop (see kvx_activity.h).
#pragma once

#include <cstdint>
#include <vector>

namespace kvx_write_detail {

inline constexpr int kActivityChannels = 5;  // slot 0, the sound, stays empty

class ActivityFigures {
  public:
    // One picture of `slot` (1..4) placed by the split: its presentation
    // time in ms and its coded size. Never fails the split: when memory runs
    // out, the slot's figures simply stop growing.
    void Add(int slot, uint32_t pts_ms, uint32_t size, bool key);

    struct Channel {
        bool started = false;
        uint32_t base_ms = 0;  // presentation time of the channel's first picture
        bool full = false;     // an allocation failed; nothing more is kept
        std::vector<uint64_t> bytes;
        std::vector<uint32_t> pictures;
        std::vector<uint64_t> key_bytes;     // of `bytes`, those of key pictures
        std::vector<uint32_t> key_pictures;  // of `pictures`, the key pictures
        std::vector<uint32_t> key_ms;
    };
    Channel channel[kActivityChannels];
};

// Hands the figures of a finished run over to kvx_last_activity.
void KeepActivity(ActivityFigures&& figures);

}  // namespace kvx_write_detail
