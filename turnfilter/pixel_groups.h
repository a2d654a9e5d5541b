// Moving pixels four at a time: loads and stores of four packed RGB pixels
// and the 4 x 4 block transpose the quarter turns are built from. Each
// function touches exactly the bytes of its pixels, never a byte more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace korvo::turnfilter::groups {

// The 24-bit packing below reads pixel bytes in little-endian order.
inline constexpr bool kFastPath = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

// Four 24-bit pixels in twelve bytes, as 32-bit values and back. Plain
// locals rather than arrays keep them in registers.
struct Quad {
    std::uint32_t p0, p1, p2, p3;
};

inline Quad Load3(const std::uint8_t* s) {
    std::uint64_t lo;
    std::uint32_t hi;
    std::memcpy(&lo, s, 8);
    std::memcpy(&hi, s + 8, 4);
    return Quad{static_cast<std::uint32_t>(lo & 0xFFFFFF),
                static_cast<std::uint32_t>((lo >> 24) & 0xFFFFFF),
                static_cast<std::uint32_t>(lo >> 48) | (hi & 0xFF) << 16, hi >> 8};
}

inline void Store3(std::uint8_t* d, std::uint32_t p0, std::uint32_t p1, std::uint32_t p2,
                   std::uint32_t p3) {
    const std::uint64_t lo = p0 | std::uint64_t{p1} << 24 | std::uint64_t{p2 & 0xFFFF} << 48;
    const std::uint32_t hi = p2 >> 16 | p3 << 8;
    std::memcpy(d, &lo, 8);
    std::memcpy(d + 8, &hi, 4);
}

inline Quad Reversed(Quad q) {
    return Quad{q.p3, q.p2, q.p1, q.p0};
}

// Writes the four pixels at `s` to `d` in reverse order.
template <int B>
inline void Reverse4(std::uint8_t* d, const std::uint8_t* s) {
    if constexpr (B == 4) {
#if defined(__SSE2__)
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_shuffle_epi32(v, 0x1B));
#else
        for (int k = 0; k < 4; ++k) std::memcpy(d + 4 * (3 - k), s + 4 * k, 4);
#endif
    } else {
        const Quad q = Load3(s);
        Store3(d, q.p3, q.p2, q.p1, q.p0);
    }
}

// A 4 x 4 block: source row k holds four pixels starting at rows[k]
// (backwards from rows[k] + 3 pixels when `backwards`); destination row l
// at d + l * dstStride receives pixel l of every source row, in row order.
template <int B>
inline void Transpose4(const std::uint8_t* const rows[4], bool backwards, std::uint8_t* d,
                       std::ptrdiff_t dstStride) {
    if constexpr (B == 4) {
#if defined(__SSE2__)
        __m128i r[4];
        for (int k = 0; k < 4; ++k) {
            r[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k]));
            if (backwards) r[k] = _mm_shuffle_epi32(r[k], 0x1B);
        }
        const __m128i t0 = _mm_unpacklo_epi32(r[0], r[1]);
        const __m128i t1 = _mm_unpacklo_epi32(r[2], r[3]);
        const __m128i t2 = _mm_unpackhi_epi32(r[0], r[1]);
        const __m128i t3 = _mm_unpackhi_epi32(r[2], r[3]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_unpacklo_epi64(t0, t1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + dstStride), _mm_unpackhi_epi64(t0, t1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 2 * dstStride), _mm_unpacklo_epi64(t2, t3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 3 * dstStride), _mm_unpackhi_epi64(t2, t3));
#else
        for (int k = 0; k < 4; ++k) {
            for (int l = 0; l < 4; ++l) {
                std::memcpy(d + l * dstStride + 4 * k, rows[k] + 4 * (backwards ? 3 - l : l), 4);
            }
        }
#endif
    } else {
        Quad a = Load3(rows[0]);
        Quad b = Load3(rows[1]);
        Quad c = Load3(rows[2]);
        Quad e = Load3(rows[3]);
        if (backwards) {
            a = Reversed(a);
            b = Reversed(b);
            c = Reversed(c);
            e = Reversed(e);
        }
        Store3(d, a.p0, b.p0, c.p0, e.p0);
        Store3(d + dstStride, a.p1, b.p1, c.p1, e.p1);
        Store3(d + 2 * dstStride, a.p2, b.p2, c.p2, e.p2);
        Store3(d + 3 * dstStride, a.p3, b.p3, c.p3, e.p3);
    }
}

}  // namespace korvo::turnfilter::groups
