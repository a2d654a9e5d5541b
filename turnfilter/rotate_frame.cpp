#include "turnfilter/rotate_frame.h"

#include <algorithm>
#include <cstring>

namespace korvo::turnfilter {

namespace {

// Tile edge, in pixels, of the quarter turns and the transpose: a tile's
// source rows and destination rows stay in the first-level cache while it is
// moved.
constexpr std::int32_t kTile = 32;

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

// Modes 2 and 5: each row reversed pixel by pixel.
template <int B>
void MirrorRows(ConstPlane src, const FrameDesc& f, Plane dst, bool upsideDown) {
    for (std::int32_t r = 0; r < f.height; ++r) {
        const std::int32_t dr = upsideDown ? f.height - 1 - r : r;
        const std::uint8_t* s = src.row0 + r * src.stride;
        std::uint8_t* d = dst.row0 + dr * dst.stride + (f.width - 1) * B;
        for (std::int32_t x = 0; x < f.width; ++x, s += B, d -= B) CopyPixel<B>(d, s);
    }
}

// Modes 1, 3 and 6. Destination pixel (column j, row i) takes source pixel
// x = x0 + xStep * i, r = r0 + rStep * j; the destination is written row by
// row inside square tiles.
template <int B>
void TurnTiled(ConstPlane src, const FrameDesc& f, Plane dst) {
    const bool fromRight = f.mode == 1 || f.mode == 6;  // destination row 0 = source column W-1
    const bool fromTop = f.mode == 3 || f.mode == 6;    // destination column 0 = source row H-1
    const std::int32_t outRows = f.width;
    const std::int32_t outCols = f.height;
    const std::ptrdiff_t xStep = fromRight ? -B : B;
    const std::ptrdiff_t rStep = fromTop ? -src.stride : src.stride;
    const std::uint8_t* origin = src.row0 + (fromRight ? (f.width - 1) * B : 0) +
                                 (fromTop ? (f.height - 1) * src.stride : 0);
    for (std::int32_t i0 = 0; i0 < outRows; i0 += kTile) {
        const std::int32_t i1 = std::min(i0 + kTile, outRows);
        for (std::int32_t j0 = 0; j0 < outCols; j0 += kTile) {
            const std::int32_t j1 = std::min(j0 + kTile, outCols);
            for (std::int32_t i = i0; i < i1; ++i) {
                const std::uint8_t* s = origin + i * xStep + j0 * rStep;
                std::uint8_t* d = dst.row0 + i * dst.stride + j0 * B;
                for (std::int32_t j = j0; j < j1; ++j, s += rStep, d += B) CopyPixel<B>(d, s);
            }
        }
    }
}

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
            TurnTiled<B>(src, f, dst);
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
