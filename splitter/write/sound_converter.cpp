#include "splitter/write/sound_converter.h"

#include <algorithm>
#include <cstring>

namespace kvx_write_detail {

namespace {

constexpr uint8_t kMarker0 = 0xE1;
constexpr uint8_t kMarker1 = 0x1E;

}  // namespace

void SoundConverter::Reset(uint32_t block_align) {
    block_align_ = block_align;
    phase_ = Phase::kSearch;
    fill_ = 0;
    carry_.assign(block_align, 0);
    objects_dropped_ = 0;
    bytes_dropped_ = 0;
    first_marker_offset_ = 0;
}

void SoundConverter::Resync(uint32_t marker_bytes_seen) {
    bytes_dropped_ += fill_ + marker_bytes_seen;
    fill_ = 0;
    phase_ = Phase::kSearch;
}

// Scans for E1 1E from `pos` while searching; returns the position after the
// marker, or `size` when the object holds none.
uint32_t SoundConverter::Search(const uint8_t* in, uint32_t size, uint32_t pos, uint8_t* started) {
    while (pos < size) {
        if (phase_ == Phase::kSearchAfterE1) {
            if (in[pos] == kMarker1 && NextMarkerAgrees(in, size, pos + 1)) {
                phase_ = Phase::kBlock;
                fill_ = 0;
                if (*started == 0) first_marker_offset_ = pos > 0 ? pos - 1 : 0;
                *started = 1;
                return pos + 1;
            }
            phase_ = Phase::kSearch;
            bytes_dropped_ += 1;  // the E1 before
            continue;             // this byte may open a marker itself
        }
        const void* hit = std::memchr(in + pos, kMarker0, size - pos);
        uint32_t at = hit ? static_cast<uint32_t>(static_cast<const uint8_t*>(hit) - in) : size;
        bytes_dropped_ += at - pos;
        if (at == size) return size;
        phase_ = Phase::kSearchAfterE1;
        pos = at + 1;
    }
    return pos;
}

// A pair E1 1E inside block data looks like a marker; where the object
// reaches that far, the real one is followed by another a period later.
bool SoundConverter::NextMarkerAgrees(const uint8_t* in, uint32_t size,
                                      uint32_t block_start) const {
    const uint64_t next = uint64_t{block_start} + block_align_;
    if (next + 1 >= size) return true;
    return in[next] == kMarker0 && in[next + 1] == kMarker1;
}

uint32_t SoundConverter::Convert(const uint8_t* in, uint32_t size, uint8_t* out, uint8_t* started) {
    const bool was_started = *started != 0;
    if (block_align_ == 0) {
        bytes_dropped_ += size;
        if (!was_started) ++objects_dropped_;
        return 0;
    }
    uint32_t written = 0;  // whole blocks in `out`
    if (phase_ == Phase::kBlock && fill_ > 0) std::memcpy(out, carry_.data(), fill_);
    uint32_t pos = 0;
    while (pos < size) {
        switch (phase_) {
            case Phase::kSearch:
            case Phase::kSearchAfterE1:
                pos = Search(in, size, pos, started);
                break;
            case Phase::kMarkerE1:
                if (in[pos] == kMarker0) {
                    phase_ = Phase::kMarker1E;
                    ++pos;
                } else {
                    Resync(0);
                }
                break;
            case Phase::kMarker1E:
                if (in[pos] == kMarker1) {
                    phase_ = Phase::kBlock;
                    fill_ = 0;
                    ++pos;
                } else {
                    Resync(1);
                }
                break;
            case Phase::kBlock: {
                uint32_t take = std::min(block_align_ - fill_, size - pos);
                std::memcpy(out + written + fill_, in + pos, take);
                fill_ += take;
                pos += take;
                if (fill_ == block_align_) {
                    written += block_align_;
                    fill_ = 0;
                    phase_ = Phase::kMarkerE1;
                }
                break;
            }
        }
    }
    if (phase_ == Phase::kBlock && fill_ > 0) std::memcpy(carry_.data(), out + written, fill_);
    // Half a marker at the end still counts towards the next object.
    if (!was_started && *started == 0 && phase_ != Phase::kSearchAfterE1) ++objects_dropped_;
    return written;
}

void SoundConverter::Finish() {
    if (phase_ == Phase::kBlock) bytes_dropped_ += fill_;
    fill_ = 0;
    phase_ = Phase::kSearch;
}

}  // namespace kvx_write_detail
