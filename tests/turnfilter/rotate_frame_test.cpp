// The frame routine against the mapping table, written out independently.
#include "turnfilter/rotate_frame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <numeric>
#include <string>
#include <tuple>
#include <vector>

using namespace korvo::turnfilter;

namespace {

// Destination pixel index of source pixel (x, r) for each mode.
std::int64_t Destination(int mode, std::int64_t W, std::int64_t H, std::int64_t x, std::int64_t r) {
    // Modes 1, 3 and 6 multiply by H because their output rows are H pixels long. In a 2 by 3
    // frame, mode 1 sends pixel (0, 0) to (2 - 1 - 0) * 3 + 0 = 3, the start of the second output
    // row. Read from the first row in memory this is a counterclockwise turn; with both frames
    // shown bottom row first, it is a clockwise one.
    switch (mode) {
        case 0:
            return r * W + x;
        case 1:
            return (W - 1 - x) * H + r;
        case 2:
            return W * H - 1 - (r * W + x);
        case 3:
            return x * H + (H - 1 - r);
        case 4:
            return (H - 1 - r) * W + x;
        case 5:
            return r * W + (W - 1 - x);
        // This is mode 6, a flip about the other diagonal: pixel (0, 0) goes to the last index, W
        // * H - 1.
        default:
            return (W - 1 - x) * H + (H - 1 - r);
    }
}

// The bytes i * 7 alone would repeat every 256 bytes and could hide a shift by that distance. The
// second term breaks the repeat: byte 0 is 0, and byte 256 is 1792 + 1, which is 1 after the cast.
std::vector<std::uint8_t> Pattern(size_t bytes) {
    std::vector<std::uint8_t> v(bytes);
    for (size_t i = 0; i < bytes; ++i) v[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    return v;
}

// Expected packed output built from the table.
std::vector<std::uint8_t> Expected(const std::vector<std::uint8_t>& src, int W, int H, int b,
                                   int mode) {
    // Turning keeps the number of pixels, so the output is as large as the input for each mode,
    // and the table gives every source pixel its own place in it.
    std::vector<std::uint8_t> out(src.size());
    for (int r = 0; r < H; ++r) {
        for (int x = 0; x < W; ++x) {
            const std::int64_t d = Destination(mode, W, H, x, r);
            std::memcpy(&out[d * b], &src[(std::int64_t{r} * W + x) * b], b);
        }
    }
    return out;
}

// Single-letter pixels: one byte per channel repeated, so a whole pixel
// reads as one letter.
std::string Rows(const std::vector<std::uint8_t>& buf, int W, int H, int b) {
    // W and H describe the buffer being printed, so a caller passes swapped sides for a swapped
    // output. Just the first byte of a pixel is read.
    std::string s;
    for (int r = 0; r < H; ++r) {
        if (r) s += " | ";
        for (int x = 0; x < W; ++x) {
            if (x) s += ' ';
            s += static_cast<char>(buf[(r * W + x) * b]);
        }
    }
    return s;
}

}  // namespace

class SmallFrame : public ::testing::TestWithParam<std::tuple<int, std::string>> {};

// A frame this small can be checked by eye. The source rows are "a b", "c d" and "e f".
TEST_P(SmallFrame, TwoByThreeFrameLandsWhereTheTableSays) {
    const auto& [mode, expected] = GetParam();
    for (int b : {3, 4}) {
        std::vector<std::uint8_t> src;
        for (char c : std::string("abcdef")) src.insert(src.end(), b, static_cast<std::uint8_t>(c));
        // The question marks would show up in the printed rows if a pixel were left unwritten.
        std::vector<std::uint8_t> dst(src.size(), '?');
        ASSERT_TRUE(RotateFrame(src.data(), FrameDesc{2, 3, b, mode}, dst.data()));
        const bool swap = SwapsSides(mode);
        // For modes that swap sides the output is read as 3 wide and 2 high, so mode 1 prints two
        // rows of three letters.
        EXPECT_EQ(Rows(dst, swap ? 3 : 2, swap ? 2 : 3, b), expected) << "b=" << b;
    }
}

// The strings list the output rows in memory order. Those with two rows of three letters belong to
// the modes that swap sides.
INSTANTIATE_TEST_SUITE_P(
    AllModes, SmallFrame,
    ::testing::Values(std::tuple{0, "a b | c d | e f"}, std::tuple{1, "b d f | a c e"},
                      std::tuple{2, "f e | d c | b a"}, std::tuple{3, "e c a | f d b"},
                      std::tuple{4, "e f | c d | a b"}, std::tuple{5, "b a | d c | f e"},
                      std::tuple{6, "f d b | e c a"}));

// The parameters are width, height and bytes per pixel; the modes are looped over inside the test.
class PackedFrame : public ::testing::TestWithParam<std::tuple<int, int, int>> {};

TEST_P(PackedFrame, EveryModeMatchesTheTable) {
    const auto& [W, H, b] = GetParam();
    const auto src = Pattern(static_cast<size_t>(W) * H * b);
    for (int mode = 0; mode < kModeCount; ++mode) {
        // Exactly sized buffers, so a sanitizer build catches any stray byte.
        std::vector<std::uint8_t> dst(src.size(), 0xEE);
        ASSERT_TRUE(RotateFrame(src.data(), FrameDesc{W, H, b, mode}, dst.data()));
        EXPECT_EQ(dst, Expected(src, W, H, b, mode))
            << W << "x" << H << " b=" << b << " mode=" << mode;
    }
}

// Odd sizes, sizes around the tile edge, single rows and columns, RGB24
// widths that are not a multiple of 4.
INSTANTIATE_TEST_SUITE_P(Sizes, PackedFrame,
                         ::testing::Combine(::testing::Values(1, 2, 3, 31, 33, 70, 385),
                                            ::testing::Values(1, 5, 32, 65, 289),
                                            ::testing::Values(3, 4)));

// Both views have padded rows, and they run either forwards or backwards in memory. The pixels
// must match the table, and the padding of the output must stay as it was.
TEST(StridedFrame, PaddedAndBottomUpViewsTouchOnlyTheirPixels) {
    constexpr int W = 37, H = 23;  // 111-byte RGB24 rows, padded to 112 + slack
    for (int b : {3, 4}) {
        for (int mode = 0; mode < kModeCount; ++mode) {
            const bool swap = SwapsSides(mode);
            const int outW = swap ? H : W, outH = swap ? W : H;
            // The slack differs between input and output, so mixing up the strides shows. With 3
            // bytes per pixel the input stride is 111 + 9 = 120; in mode 1 the output rows hold 23
            // pixels, which gives 69 + 5 = 74.
            const std::ptrdiff_t inStride = W * b + 9, outStride = outW * b + 5;
            const auto packedSrc = Pattern(static_cast<size_t>(W) * H * b);
            for (bool bottomUp : {false, true}) {
                std::vector<std::uint8_t> src(inStride * H, 0x55), dst(outStride * outH, 0xEE);
                // Memory row r of the view sits at physical row r, or H-1-r
                // when the view runs backwards.
                for (int r = 0; r < H; ++r) {
                    const int phys = bottomUp ? H - 1 - r : r;
                    std::memcpy(&src[phys * inStride], &packedSrc[r * W * b], W * b);
                }
                // A backward view starts at the last physical row and steps by a negative stride.
                // With a stride of 120 it starts at byte 22 * 120 = 2640.
                ConstPlane in{src.data() + (bottomUp ? (H - 1) * inStride : 0),
                              bottomUp ? -inStride : inStride};
                Plane out{dst.data() + (bottomUp ? (outH - 1) * outStride : 0),
                          bottomUp ? -outStride : outStride};
                ASSERT_TRUE(RotateFrame(in, FrameDesc{W, H, b, mode}, out));
                // The expected frame is in view order, so one result serves both directions; the
                // physical row is worked out when comparing.
                const auto want = Expected(packedSrc, W, H, b, mode);
                for (int r = 0; r < outH; ++r) {
                    const int phys = bottomUp ? outH - 1 - r : r;
                    const std::uint8_t* row = &dst[phys * outStride];
                    ASSERT_EQ(0, std::memcmp(row, &want[r * outW * b], outW * b))
                        << "mode " << mode << " b " << b << " row " << r;
                    // The check covers the slack after every output row, the last one included.
                    for (std::ptrdiff_t pad = outW * b; pad < outStride; ++pad) {
                        ASSERT_EQ(row[pad], 0xEE) << "padding written, mode " << mode;
                    }
                }
            }
        }
    }
}

// Each refusal must return false and leave the output as it was, so one comparison after the whole
// group is enough.
TEST(RefusedFrame, UnknownModesAndBadArgumentsWriteNothing) {
    const auto src = Pattern(4 * 3 * 4);
    std::vector<std::uint8_t> dst(src.size(), 0xEE);
    const std::vector<std::uint8_t> untouched = dst;
    // Besides the neighbours of the valid range, the two integer extremes catch a mode that is
    // used in arithmetic or as an index before it is checked.
    for (int mode : {-1, 7, 100, INT32_MIN, INT32_MAX}) {
        EXPECT_FALSE(RotateFrame(src.data(), FrameDesc{4, 3, 4, mode}, dst.data())) << mode;
    }
    EXPECT_FALSE(RotateFrame(nullptr, FrameDesc{4, 3, 4, 0}, dst.data()));
    EXPECT_FALSE(RotateFrame(src.data(), FrameDesc{4, 3, 4, 0}, nullptr));
    // A negative width and a pixel size of 2 bytes are refused even though mode 1 and both
    // pointers are valid.
    EXPECT_FALSE(RotateFrame(src.data(), FrameDesc{-4, 3, 4, 1}, dst.data()));
    EXPECT_FALSE(RotateFrame(src.data(), FrameDesc{4, 3, 2, 1}, dst.data()));
    EXPECT_EQ(dst, untouched);
    // Empty frames succeed without writing.
    EXPECT_TRUE(RotateFrame(src.data(), FrameDesc{0, 3, 4, 1}, dst.data()));
    EXPECT_TRUE(RotateFrame(src.data(), FrameDesc{4, 0, 3, 6}, dst.data()));
    EXPECT_EQ(dst, untouched);
}
