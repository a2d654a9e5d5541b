#include "turnfilter/rotate_frame.h"

#include <algorithm>
#include <cstring>

#include "turnfilter/pixel_groups.h"

namespace korvo::turnfilter {

namespace {

// Tile of the quarter turns and the transpose, in destination pixels: 16
// destination rows (16 source pixels of each source row, whole cache lines
// for both pixel sizes) by 128 destination columns (source rows). Measured
// on 640x480 and 1920x1080 frames against square tiles of 32 and 64, this
// shape was the fastest for both pixel sizes.
constexpr std::int32_t kTileRows = 16;
constexpr std::int32_t kTileCols = 128;

template <int B>
inline void CopyPixel(std::uint8_t* d, const std::uint8_t* s) {
    std::memcpy(d, s, B);
}

// Modes 0 and 4: whole rows move.
void CopyRows(ConstPlane src, const FrameDesc& f, Plane dst, bool upsideDown) {
    const size_t rowBytes = static_cast<size_t>(f.width) * static_cast<size_t>(f.bytesPerPixel);
    const std::ptrdiff_t packed = static_cast<std::ptrdiff_t>(rowBytes);
    if (!upsideDown && src.stride == dst.stride &&
        (src.stride == packed || src.stride == -packed)) {
        // One block: start at whichever row comes first in memory.
        const std::ptrdiff_t first = src.stride < 0 ? (f.height - 1) * src.stride : 0;
        std::memcpy(dst.row0 + first, src.row0 + first, rowBytes * static_cast<size_t>(f.height));
        return;
    }
    for (std::int32_t r = 0; r < f.height; ++r) {
        const std::int32_t dr = upsideDown ? f.height - 1 - r : r;
        std::memcpy(dst.row0 + dr * dst.stride, src.row0 + r * src.stride, rowBytes);
    }
}

// Modes 2 and 5: each row reversed, four pixels at a time.
template <int B>
void MirrorRows(ConstPlane src, const FrameDesc& f, Plane dst, bool upsideDown) {
    for (std::int32_t r = 0; r < f.height; ++r) {
        const std::int32_t dr = upsideDown ? f.height - 1 - r : r;
        const std::uint8_t* s = src.row0 + r * src.stride;
        std::uint8_t* d = dst.row0 + dr * dst.stride + f.width * B;  // one past the row
        std::int32_t x = 0;
        if constexpr (groups::kFastPath) {
            for (; x + 4 <= f.width; x += 4, s += 4 * B) groups::Reverse4<B>(d -= 4 * B, s);
        }
        for (; x < f.width; ++x, s += B) CopyPixel<B>(d -= B, s);
    }
}

// Modes 1, 3 and 6. Destination pixel (column j, row i) takes source pixel
// x = x0 + xStep * i, r = r0 + rStep * j.
template <int B>
class Turn {
  public:
    Turn(ConstPlane src, const FrameDesc& f, Plane dst)
        : fromRight_(f.mode == 1 || f.mode == 6),  // destination row 0 = source column W-1
          fromTop_(f.mode == 3 || f.mode == 6),    // destination column 0 = source row H-1
          xStep_(fromRight_ ? -B : B),
          rStep_(fromTop_ ? -src.stride : src.stride),
          origin_(src.row0 + (fromRight_ ? (f.width - 1) * B : 0) +
                  (fromTop_ ? (f.height - 1) * src.stride : 0)),
          dst_(dst),
          rows_(f.width),
          cols_(f.height) {}

    // Tiles keep their source and destination rows in the first-level
    // cache; inside a tile, 4 x 4 blocks are transposed whole.
    void Run() const {
        for (std::int32_t i0 = 0; i0 < rows_; i0 += kTileRows) {
            const std::int32_t i1 = std::min(i0 + kTileRows, rows_);
            for (std::int32_t j0 = 0; j0 < cols_; j0 += kTileCols) {
                const std::int32_t j1 = std::min(j0 + kTileCols, cols_);
                const std::int32_t iBlocks = groups::kFastPath ? i0 + (i1 - i0) / 4 * 4 : i0;
                const std::int32_t jBlocks = groups::kFastPath ? j0 + (j1 - j0) / 4 * 4 : j0;
                for (std::int32_t i = i0; i < iBlocks; i += 4) {
                    for (std::int32_t j = j0; j < jBlocks; j += 4) Block(i, j);
                }
                Pixels(i0, iBlocks, jBlocks, j1);
                Pixels(iBlocks, i1, j0, j1);
            }
        }
    }

  private:
    const std::uint8_t* Source(std::int32_t i, std::int32_t j) const {
        return origin_ + i * xStep_ + j * rStep_;
    }

    void Block(std::int32_t i, std::int32_t j) const {
        // The four source pixels of a source row lie side by side in memory,
        // starting at pixel i, or at pixel i + 3 when they run right to left.
        const std::int32_t first = fromRight_ ? i + 3 : i;
        const std::uint8_t* rows[4] = {Source(first, j), Source(first, j + 1), Source(first, j + 2),
                                       Source(first, j + 3)};
        groups::Transpose4<B>(rows, fromRight_, dst_.row0 + i * dst_.stride + j * B, dst_.stride);
    }

    void Pixels(std::int32_t i0, std::int32_t i1, std::int32_t j0, std::int32_t j1) const {
        for (std::int32_t i = i0; i < i1; ++i) {
            const std::uint8_t* s = Source(i, j0);
            std::uint8_t* d = dst_.row0 + i * dst_.stride + j0 * B;
            for (std::int32_t j = j0; j < j1; ++j, s += rStep_, d += B) CopyPixel<B>(d, s);
        }
    }

    const bool fromRight_;
    const bool fromTop_;
    const std::ptrdiff_t xStep_;
    const std::ptrdiff_t rStep_;
    const std::uint8_t* const origin_;
    const Plane dst_;
    const std::int32_t rows_;
    const std::int32_t cols_;
};

template <int B>
void Dispatch(ConstPlane src, const FrameDesc& f, Plane dst) {
    switch (f.mode) {
        case 0:
            CopyRows(src, f, dst, false);
            break;
        case 4:
            CopyRows(src, f, dst, true);
            break;
        case 5:
            MirrorRows<B>(src, f, dst, false);
            break;
        case 2:
            MirrorRows<B>(src, f, dst, true);
            break;
        default:
            Turn<B>(src, f, dst).Run();
            break;
    }
}

}  // namespace

const char* ModeLabel(std::int32_t mode) {
    static constexpr const char* kLabels[kModeCount] = {"No rotation",
                                                        "90 Deg Clockwise",
                                                        "180 Deg Clockwise",
                                                        "270 Deg Clockwise",
                                                        "Flip Vertical (Upside down)",
                                                        "Flip Horizontal (Mirror)",
                                                        "Flip Diagonally"};
    return IsKnownMode(mode) ? kLabels[mode] : "";
}

bool RotateFrame(ConstPlane src, const FrameDesc& f, Plane dst) {
    if (src.row0 == nullptr || dst.row0 == nullptr || !IsKnownMode(f.mode)) return false;
    if (f.width < 0 || f.height < 0) return false;
    if (f.bytesPerPixel != 3 && f.bytesPerPixel != 4) return false;
    if (f.width == 0 || f.height == 0) return true;
    if (f.bytesPerPixel == 3) {
        Dispatch<3>(src, f, dst);
    } else {
        Dispatch<4>(src, f, dst);
    }
    return true;
}

bool RotateFrame(const std::uint8_t* src, const FrameDesc& f, std::uint8_t* dst) {
    const std::ptrdiff_t inRow = static_cast<std::ptrdiff_t>(f.width) * f.bytesPerPixel;
    const std::ptrdiff_t outRow =
        static_cast<std::ptrdiff_t>(SwapsSides(f.mode) ? f.height : f.width) * f.bytesPerPixel;
    return RotateFrame(ConstPlane{src, inRow}, f, Plane{dst, outRow});
}

}  // namespace korvo::turnfilter
