#include "thumbnailer/packet_seek.h"

#include "thumbnailer/packet_source.h"
#include "thumbnailer/simple_index.h"
#include "thumbnailer/thumb_result.h"

namespace korvo::thumbnailer {

namespace {

// From an index entry the packet wanted is near: a few steps at most, or
// the entry is taken as wrong and the packets are bisected instead.
constexpr int kMaxSteps = 64;

int SendTime(PacketSource& source, uint64_t index, uint32_t* ms) {
    int rc = source.Read(index, nullptr);
    if (rc < 0) return rc;
    *ms = source.packet().send_time;
    return KVX_SUCCESS;
}

// Largest i in [lo, hi] with send time below `ms`, given that packet lo's
// is (or lo is 0); packets past hi are not looked at.
int Bisect(PacketSource& source, uint32_t ms, uint64_t lo, uint64_t hi, uint64_t* packet) {
    while (lo < hi) {
        const uint64_t mid = lo + (hi - lo + 1) / 2;
        uint32_t t = 0;
        int rc = SendTime(source, mid, &t);
        if (rc < 0) return rc;
        if (t < ms)
            lo = mid;
        else
            hi = mid - 1;
    }
    *packet = lo;
    return KVX_SUCCESS;
}

// Walks from the index's packet to the last one sent before `ms`: back
// while the send time is not before it, then on while the next one's is.
// `found` stays false when that takes more than a few steps.
int StepFrom(PacketSource& source, uint64_t start, uint32_t ms, uint64_t* packet, bool* found) {
    *found = false;
    uint64_t p = start;
    uint32_t t = 0;
    int rc = SendTime(source, p, &t);
    int steps = 0;
    while (rc >= 0 && t >= ms && p > 0 && steps++ < kMaxSteps) rc = SendTime(source, --p, &t);
    if (rc < 0) return rc;
    if (t >= ms) {
        *found = p == 0;  // nothing is sent before `ms`: start at the first packet
        *packet = 0;
        return KVX_SUCCESS;
    }
    while (p + 1 < source.count() && steps++ < kMaxSteps) {
        uint32_t next = 0;
        rc = SendTime(source, p + 1, &next);
        if (rc < 0) return rc;
        if (next >= ms) break;
        ++p;
    }
    *found = steps <= kMaxSteps;
    *packet = p;
    return KVX_SUCCESS;
}

}  // namespace

int LastPacketBefore(PacketSource& source, const SimpleIndex& index, uint32_t ms,
                     uint64_t* packet) {
    if (!index.empty()) {
        const uint64_t start = index.PacketAt(ms);
        if (start >= source.count()) return kThumbBadIndex;
        bool found = false;
        int rc = StepFrom(source, start, ms, packet, &found);
        if (rc < 0 || found) return rc;
    }
    return Bisect(source, ms, 0, source.count() - 1, packet);
}

}  // namespace korvo::thumbnailer
