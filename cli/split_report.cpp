/*
 * Turns the counts of a split or a check into text: a sentence on why one output stayed empty, and
 * a list per stream on stdout. Both functions only read the stats. Slots and streams are numbered
 * apart: sound is slot 0 in stream 1, video slots 1 to 4 are streams 2 to 5.
 */
#include "cli/split_report.h"

#include <cinttypes>
#include <cstdio>

namespace kvxsplit {
namespace {

constexpr int kSoundStream = 1;
constexpr int kVideoSlots = 4;

std::string Format(const char* format, uint64_t a, uint64_t b = 0) {
    char text[160];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

}  // namespace

std::string EmptyReason(const kvx_split_stats& stats, int slot, bool av_sync) {
    if (slot == 0) {
        if (av_sync || stats.sound_objects != 0) return "";
        const kvx_stream_tally& sound = stats.streams[kSoundStream];
        if (sound.payloads == 0) return "the recording holds no sound";
        return Format("none of its %" PRIu64
                      " sound objects was kept (sound starts with a "
                      "whole block after the first picture of its channel)",
                      sound.objects);
    }
    // The range test comes first because slot indexes the arrays below; a slot out of range reads
    // like a filled one.
    if (slot < 1 || slot > kVideoSlots || stats.pictures[slot] != 0) return "";
    // Channel N travels as stream N + 1.
    const kvx_stream_tally& video = stats.streams[slot + 1];
    // Tested from nothing arrived to most arrived, so the last sentence is reached only when key
    // objects were seen but no picture was kept.
    if (video.payloads == 0) return Format("the recording holds nothing of channel %" PRIu64, slot);
    if (video.key_objects == 0)
        return Format("channel %" PRIu64 " has no key frame to start from (%" PRIu64 " objects)",
                      slot, video.objects);
    return Format("no key frame of channel %" PRIu64 " arrived whole (%" PRIu64 " objects)", slot,
                  video.objects);
}

void PrintTally(const kvx_split_stats& stats) {
    std::printf("packets read: %" PRIu64 "\n", stats.packets);
    for (int n = 0; n < KVX_MAX_STREAMS; ++n) {
        const kvx_stream_tally& s = stats.streams[n];
        if (s.payloads == 0) continue;
        std::printf("  stream %d: %" PRIu64 " objects (%" PRIu64 " key), %" PRIu64 " bytes\n", n,
                    s.objects, s.key_objects, s.bytes);
    }
}

}  // namespace kvxsplit
