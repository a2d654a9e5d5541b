/*
 * Sorts each channel's pictures into one-second bins during a split and answers queries about the
 * last run kept. Add fills the bins of an ActivityFigures object, KeepActivity moves that object
 * into g_activity, and kvx_last_activity hands out pointers into its vectors. They hold only until
 * the next KeepActivity replaces those vectors.
 */
#include "splitter/write/activity.h"

#include <new>
#include <utility>

#include "splitter/read/kvx_result.h"
#include "splitter/write/kvx_activity.h"

namespace kvx_write_detail {

namespace {

ActivityFigures g_activity;

// A picture stamped before the channel's first one (a recorder clock that
// stepped back) counts in second 0 rather than being lost.
uint32_t PlayTime(const ActivityFigures::Channel& c, uint32_t pts_ms) {
    return pts_ms > c.base_ms ? pts_ms - c.base_ms : 0;
}

}  // namespace

void ActivityFigures::Add(int slot, uint32_t pts_ms, uint32_t size, bool key) {
    if (slot <= 0 || slot >= kActivityChannels) return;
    Channel& c = channel[slot];
    if (c.full) return;
    if (!c.started) {
        c.started = true;
        c.base_ms = pts_ms;
    }
    const uint32_t t = PlayTime(c, pts_ms);
    // With base_ms 1000, a picture at 3500 has t = 2500 and lands in second 2; the resize below
    // fills skipped seconds with zeros.
    const uint32_t second = t / 1000;
    if (second >= KVX_ACTIVITY_MAX_SECONDS) return;
    try {
        if (second >= c.bytes.size()) {
            c.bytes.resize(second + 1, 0);
            c.pictures.resize(second + 1, 0);
            c.key_bytes.resize(second + 1, 0);
            c.key_pictures.resize(second + 1, 0);
        }
        // Keeps key_ms strictly increasing: a key picture no later than the last one adds no time
        // here but still counts in the bins.
        if (key && (c.key_ms.empty() || c.key_ms.back() < t)) c.key_ms.push_back(t);
    } catch (const std::bad_alloc&) {
        c.full = true;
        return;
    }
    c.bytes[second] += size;
    c.pictures[second] += 1;
    if (key) {
        c.key_bytes[second] += size;
        c.key_pictures[second] += 1;
    }
}

void KeepActivity(ActivityFigures&& figures) {
    g_activity = std::move(figures);
}

}  // namespace kvx_write_detail

int kvx_last_activity(int channel, kvx_channel_activity* out) {
    using kvx_write_detail::g_activity;
    if (out == nullptr || channel < 1 || channel > 4) return KVX_ERROR_INTERNAL;
    const auto& c = g_activity.channel[channel];
    out->seconds = static_cast<uint32_t>(c.bytes.size());
    out->bytes = c.bytes.data();
    out->pictures = c.pictures.data();
    out->key_bytes = c.key_bytes.data();
    out->key_pictures = c.key_pictures.data();
    // -1 tells a channel without pictures from one that starts at 0 ms.
    out->first_ms = c.started ? int64_t{c.base_ms} : -1;
    out->key_count = static_cast<uint32_t>(c.key_ms.size());
    out->key_ms = c.key_ms.data();
    return KVX_SUCCESS;
}
