#include "thumbnailer/channel_span.h"

#include <algorithm>

#include "thumbnailer/packet_source.h"

namespace korvo::thumbnailer {

namespace {

// Packets read at each end before bisecting: a second or more of four
// channels at the recorder's rates.
constexpr uint64_t kEndPackets = 64;
// A channel counts as recording at packet i when one of the packets of a
// window that long holds a payload of it: a large picture fills several
// packets, in which the other channels do not appear.
constexpr uint64_t kWindow = 16;

int ChannelOf(uint8_t stream) {
    const int c = stream - kFirstVideoStream;
    return c >= 0 && c < kChannels ? c : -1;
}

// Notes every video payload of packet `index` in `spans`.
int Note(PacketSource& source, uint64_t index, ChannelSpan spans[kChannels]) {
    int rc = source.Read(index, nullptr);
    if (rc < 0) return rc;
    const kvx_packet& packet = source.packet();
    for (uint32_t i = 0; i < packet.payload_count; ++i) {
        const kvx_payload& p = packet.payloads[i];
        const int c = ChannelOf(p.stream_number);
        if (c < 0) continue;
        ChannelSpan& span = spans[c];
        if (!span.present || index < span.first_packet) span.first_packet = index;
        span.present = true;
        span.first_ms = std::min(span.first_ms, p.presentation_time);
        span.last_ms = std::max(span.last_ms, p.presentation_time);
    }
    return KVX_SUCCESS;
}

// Whether channel `c` has a payload in packets [from, to).
int AppearsIn(PacketSource& source, int c, uint64_t from, uint64_t to, bool* appears) {
    *appears = false;
    for (uint64_t i = from; i < to && i < source.count(); ++i) {
        ChannelSpan probe[kChannels];
        int rc = Note(source, i, probe);
        if (rc < 0) return rc;
        if (probe[c].present) {
            *appears = true;
            return KVX_SUCCESS;
        }
    }
    return KVX_SUCCESS;
}

// The first packet in [lo, hi] at which channel `c`, absent before lo, has
// begun: the first whose window back to lo holds a payload of it.
int FirstAppearance(PacketSource& source, int c, uint64_t lo, uint64_t hi, uint64_t* first) {
    while (lo < hi) {
        const uint64_t mid = lo + (hi - lo) / 2;
        bool appears = false;
        const uint64_t from = mid + 1 >= kWindow ? std::max(lo, mid + 1 - kWindow) : lo;
        int rc = AppearsIn(source, c, from, mid + 1, &appears);
        if (rc < 0) return rc;
        if (appears)
            hi = mid;
        else
            lo = mid + 1;
    }
    *first = lo;
    return KVX_SUCCESS;
}

// The last packet in [lo, hi] holding channel `c`, seen at lo and absent
// after hi: the last whose window on from it still holds a payload of it.
int LastAppearance(PacketSource& source, int c, uint64_t lo, uint64_t hi, uint64_t* last) {
    while (lo < hi) {
        const uint64_t mid = lo + (hi - lo + 1) / 2;
        bool appears = false;
        int rc = AppearsIn(source, c, mid, std::min(hi + 1, mid + kWindow), &appears);
        if (rc < 0) return rc;
        if (appears)
            lo = mid;
        else
            hi = mid - 1;
    }
    *last = lo;
    return KVX_SUCCESS;
}

// Completes a channel seen at only one end of the recording.
int CompleteSpan(PacketSource& source, int c, const ChannelSpan& head, const ChannelSpan& tail,
                 uint64_t head_end, uint64_t tail_begin, ChannelSpan* span) {
    uint64_t at = 0;
    int rc = KVX_SUCCESS;
    if (!head.present) {
        // Seen only at the end: a camera switched on later.
        rc = FirstAppearance(source, c, head_end,
                             std::min(source.count() - 1, tail_begin + kWindow), &at);
        if (rc < 0) return rc;
        for (uint64_t i = at; i < std::min(at + kWindow, source.count()) && !span->present; ++i) {
            ChannelSpan probe[kChannels];
            rc = Note(source, i, probe);
            if (rc < 0) return rc;
            if (probe[c].present) *span = probe[c];
        }
        span->last_ms = std::max(span->last_ms, tail.last_ms);
        return KVX_SUCCESS;
    }
    // Seen only at the start: a camera that stopped.
    rc = LastAppearance(source, c, head.first_packet, tail_begin - 1, &at);
    if (rc < 0) return rc;
    ChannelSpan probe[kChannels];
    rc = Note(source, at, probe);
    if (rc < 0) return rc;
    *span = head;
    if (probe[c].present) span->last_ms = std::max(span->last_ms, probe[c].last_ms);
    return KVX_SUCCESS;
}

}  // namespace

int FindChannelSpans(PacketSource& source, ChannelSpan spans[kChannels]) {
    const uint64_t n = source.count();
    const uint64_t head_end = std::min(n, kEndPackets);
    const uint64_t tail_begin = n > kEndPackets ? std::max(head_end, n - kEndPackets) : head_end;
    ChannelSpan head[kChannels], tail[kChannels];
    for (uint64_t i = 0; i < head_end; ++i) {
        int rc = Note(source, i, head);
        if (rc < 0) return rc;
    }
    for (uint64_t i = tail_begin; i < n; ++i) {
        int rc = Note(source, i, tail);
        if (rc < 0) return rc;
    }
    for (int c = 0; c < kChannels; ++c) {
        spans[c] = ChannelSpan{};
        if (head[c].present && (tail[c].present || tail_begin == head_end)) {
            spans[c] = head[c];
            spans[c].last_ms = std::max(head[c].last_ms, tail[c].last_ms);
        } else if (head[c].present || tail[c].present) {
            int rc = CompleteSpan(source, c, head[c], tail[c], head_end, tail_begin, &spans[c]);
            if (rc < 0) return rc;
        }
    }
    return KVX_SUCCESS;
}

}  // namespace korvo::thumbnailer
