// The one way the reader looks at bytes: a span that knows how many bytes
// were actually read, and refuses to read outside them.
#pragma once

#include <cstdint>

#include "splitter/read/kvx_guid.h"

namespace kvx_detail {

class ByteSpan {
  public:
    ByteSpan() = default;
    ByteSpan(const uint8_t* data, uint64_t size) : data_(data), size_(data ? size : 0) {}

    uint64_t size() const { return size_; }
    const uint8_t* data() const { return data_; }

    // True when [offset, offset + n) lies inside the span; immune to overflow.
    bool fits(uint64_t offset, uint64_t n) const { return offset <= size_ && n <= size_ - offset; }

    // Field reads; a field outside the span reads as zero. Callers check fits()
    // first wherever the result code matters.
    uint8_t u8(uint64_t offset) const { return fits(offset, 1) ? data_[offset] : 0; }
    uint16_t u16(uint64_t offset) const {
        return fits(offset, 2) ? kvx_get_u16(data_ + offset) : 0;
    }
    uint32_t u32(uint64_t offset) const {
        return fits(offset, 4) ? kvx_get_u32(data_ + offset) : 0;
    }
    uint64_t u64(uint64_t offset) const {
        return fits(offset, 8) ? kvx_get_u64(data_ + offset) : 0;
    }
    kvx_guid guid(uint64_t offset) const {
        return fits(offset, 16) ? kvx_get_guid(data_ + offset) : kvx_guid{};
    }
    // Variable-width field of 0, 1, 2 or 4 bytes.
    uint32_t uint_of_width(uint64_t offset, unsigned width) const {
        switch (width) {
            case 1:
                return u8(offset);
            case 2:
                return u16(offset);
            case 4:
                return u32(offset);
            default:
                return 0;
        }
    }

    // Pointer to `offset`, null when it lies outside (the end itself is fine).
    const uint8_t* at(uint64_t offset) const { return offset <= size_ ? data_ + offset : nullptr; }

    // The part [offset, offset + n), empty when it does not fit.
    ByteSpan sub(uint64_t offset, uint64_t n) const {
        return fits(offset, n) ? ByteSpan(data_ + offset, n) : ByteSpan();
    }

  private:
    const uint8_t* data_ = nullptr;
    uint64_t size_ = 0;
};

// Width in bytes of a 2-bit length type: 0, 1, 2 or 4.
inline unsigned kvx_field_width(unsigned length_type) {
    static const unsigned widths[4] = {0, 1, 2, 4};
    return widths[length_type & 3];
}

}  // namespace kvx_detail
