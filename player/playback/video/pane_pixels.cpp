#include "player/playback/video/pane_pixels.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace korvo::playback {
namespace {

// The nearest source pixel of each pixel out, by centres.
int Nearest(int out, int outSize, int inSize) {
    return std::min(inSize - 1, static_cast<int>((2 * std::int64_t{out} + 1) * inSize /
                                                 (2 * std::int64_t{outSize})));
}

// BT.601 in the limited range to full-range RGB, in 13-bit fixed point:
// 1.164383, 1.596027, 0.391762, 0.812968 and 2.017232.
constexpr int kShift = 13;
constexpr int kRound = 1 << (kShift - 1);
constexpr int kLuma = 9539;
constexpr int kRedV = 13075;
constexpr int kGreenU = 3209;
constexpr int kGreenV = 6660;
constexpr int kBlueU = 16525;

std::uint8_t Clamp(int value) {
    return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

// One pixel: luma and colour samples as decoded, as B, G, R, x.
void FullPixel(int y, int u, int v, std::uint8_t* out) {
    y -= 16;
    u -= 128;
    v -= 128;
    const int luma = kLuma * y + kRound;
    out[0] = Clamp((luma + kBlueU * u) >> kShift);
    out[1] = Clamp((luma - kGreenU * u - kGreenV * v) >> kShift);
    out[2] = Clamp((luma + kRedV * v) >> kShift);
    out[3] = 0xFF;
}

// One halved pixel: the mean of the luma pairs at a[0..1] and b[0..1].
void HalvedPixel(const std::uint8_t* a, const std::uint8_t* b, int u, int v, std::uint8_t* out) {
    FullPixel((a[0] + a[1] + b[0] + b[1] + 2) >> 2, u, v, out);
}

#if defined(__SSE2__)
// Eight pixels from their luma less 16 and colour samples less 128 (each
// eight 16-bit lanes), the arithmetic of FullPixel(): the sums of products in
// 32 bits (madd), packed back with saturation, which is the clamp.
void ConvertEight(__m128i y, __m128i cu, __m128i cv, std::uint8_t* out) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i round = _mm_set1_epi32(kRound);
    const __m128i toBlue = _mm_set1_epi32((kBlueU << 16) | kLuma);
    const __m128i toRed = _mm_set1_epi32((kRedV << 16) | kLuma);
    const __m128i toGreenU = _mm_set1_epi32(static_cast<int>(
        (static_cast<std::uint32_t>(-kGreenU) << 16) | static_cast<std::uint32_t>(kLuma)));
    const __m128i toGreenV = _mm_set1_epi32(-kGreenV & 0xFFFF);
    auto scaled = [&](__m128i sum) { return _mm_srai_epi32(_mm_add_epi32(sum, round), kShift); };
    const __m128i yuLow = _mm_unpacklo_epi16(y, cu);
    const __m128i yuHigh = _mm_unpackhi_epi16(y, cu);
    const __m128i blue = _mm_packs_epi32(scaled(_mm_madd_epi16(yuLow, toBlue)),
                                         scaled(_mm_madd_epi16(yuHigh, toBlue)));
    const __m128i red = _mm_packs_epi32(scaled(_mm_madd_epi16(_mm_unpacklo_epi16(y, cv), toRed)),
                                        scaled(_mm_madd_epi16(_mm_unpackhi_epi16(y, cv), toRed)));
    // G = luma - the u part - the v part, rounded once as in FullPixel().
    const __m128i greenLow = scaled(_mm_add_epi32(
        _mm_madd_epi16(yuLow, toGreenU), _mm_madd_epi16(_mm_unpacklo_epi16(cv, zero), toGreenV)));
    const __m128i greenHigh = scaled(_mm_add_epi32(
        _mm_madd_epi16(yuHigh, toGreenU), _mm_madd_epi16(_mm_unpackhi_epi16(cv, zero), toGreenV)));
    const __m128i green = _mm_packs_epi32(greenLow, greenHigh);
    const __m128i bg = _mm_unpacklo_epi8(_mm_packus_epi16(blue, blue), _mm_packus_epi16(green, green));
    const __m128i rx = _mm_unpacklo_epi8(_mm_packus_epi16(red, red),
                                         _mm_set1_epi8(static_cast<char>(0xFF)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(bg, rx));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_unpackhi_epi16(bg, rx));
}

// Eight colour samples less 128, in 16-bit lanes.
__m128i Chroma(const std::uint8_t* samples) {
    return _mm_sub_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(samples)),
                                           _mm_setzero_si128()),
                         _mm_set1_epi16(128));
}

// Eight halved pixels: the means of the luma pairs of rows `a` and `b`.
void EightHalved(const std::uint8_t* a, const std::uint8_t* b, const std::uint8_t* u,
                 const std::uint8_t* v, std::uint8_t* out) {
    const __m128i low = _mm_set1_epi16(0x00FF);
    const __m128i top = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
    const __m128i bottom = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
    const __m128i sum =
        _mm_add_epi16(_mm_add_epi16(_mm_and_si128(top, low), _mm_srli_epi16(top, 8)),
                      _mm_add_epi16(_mm_and_si128(bottom, low), _mm_srli_epi16(bottom, 8)));
    const __m128i y = _mm_sub_epi16(_mm_srli_epi16(_mm_add_epi16(sum, _mm_set1_epi16(2)), 2),
                                    _mm_set1_epi16(16));
    ConvertEight(y, Chroma(u), Chroma(v), out);
}

// Sixteen pixels of a row at full size: luma `y`, each colour sample
// under two of them.
void SixteenFull(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v,
                 std::uint8_t* out) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i luma = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y));
    const __m128i sixteen = _mm_set1_epi16(16);
    const __m128i cu = Chroma(u);
    const __m128i cv = Chroma(v);
    ConvertEight(_mm_sub_epi16(_mm_unpacklo_epi8(luma, zero), sixteen),
                 _mm_unpacklo_epi16(cu, cu), _mm_unpacklo_epi16(cv, cv), out);
    ConvertEight(_mm_sub_epi16(_mm_unpackhi_epi8(luma, zero), sixteen),
                 _mm_unpackhi_epi16(cu, cu), _mm_unpackhi_epi16(cv, cv), out + 32);
}
#endif

// One row out from luma rows `a` and `b` and the colour rows `u` and `v`
// of the halved row it is picked from.
void HalveRow(const std::vector<PixelRun>& runs, const std::uint8_t* a, const std::uint8_t* b,
              const std::uint8_t* u, const std::uint8_t* v, std::uint8_t* out) {
    for (const PixelRun& run : runs) {
        int i = 0;
#if defined(__SSE2__)
        // Sixteen luma bytes and eight colour bytes from the run's pixel
        // `i` on lie inside the run, and so inside the rows.
        for (; i + 8 <= run.length; i += 8) {
            const int x = run.from + i;
            EightHalved(a + 2 * x, b + 2 * x, u + x, v + x, out + 4 * (run.to + i));
        }
#endif
        for (; i < run.length; ++i) {
            const int x = run.from + i;
            HalvedPixel(a + 2 * x, b + 2 * x, u[x], v[x], out + 4 * (run.to + i));
        }
    }
}

void FullRow(int width, const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v,
             std::uint8_t* out) {
    int x = 0;
#if defined(__SSE2__)
    for (; x + 16 <= width; x += 16) SixteenFull(y + x, u + x / 2, v + x / 2, out + 4 * x);
#endif
    for (; x < width; ++x) FullPixel(y[x], u[x / 2], v[x / 2], out + 4 * x);
}

bool Convertible(const GstVideoInfo& in, const GstVideoInfo& out) {
    const GstVideoFormat format = GST_VIDEO_INFO_FORMAT(&in);
    return (format == GST_VIDEO_FORMAT_I420 || format == GST_VIDEO_FORMAT_YV12) &&
           GST_VIDEO_INFO_FORMAT(&out) == GST_VIDEO_FORMAT_BGRx &&
           in.colorimetry.matrix == GST_VIDEO_COLOR_MATRIX_BT601 &&
           in.colorimetry.range == GST_VIDEO_COLOR_RANGE_16_235 && out.width > 0 &&
           out.height > 0;
}

}  // namespace

NearestPick PickNearest(int fromWidth, int fromHeight, int toWidth, int toHeight) {
    NearestPick pick;
    for (int y = 0; y < toHeight; ++y) pick.rows.push_back(Nearest(y, toHeight, fromHeight));
    for (int x = 0; x < toWidth; ++x) {
        const int source = Nearest(x, toWidth, fromWidth);
        PixelRun* last = pick.columns.empty() ? nullptr : &pick.columns.back();
        if (last != nullptr && last->from + last->length == source) {
            ++last->length;
        } else {
            pick.columns.push_back(PixelRun{source, x, 1});
        }
    }
    return pick;
}

void CopyPicked(const NearestPick& pick, const GstVideoFrame* from, GstVideoFrame* to) {
    const auto* in = static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(from, 0));
    auto* out = static_cast<std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(to, 0));
    const int inStride = GST_VIDEO_FRAME_PLANE_STRIDE(from, 0);
    const int outStride = GST_VIDEO_FRAME_PLANE_STRIDE(to, 0);
    const int pixel = GST_VIDEO_FRAME_COMP_PSTRIDE(to, 0);
    for (std::size_t y = 0; y < pick.rows.size(); ++y) {
        const std::uint8_t* row = in + std::ptrdiff_t{pick.rows[y]} * inStride;
        std::uint8_t* target = out + static_cast<std::ptrdiff_t>(y) * outStride;
        for (const PixelRun& run : pick.columns)
            std::memcpy(target + run.to * pixel, row + run.from * pixel,
                        static_cast<std::size_t>(run.length) * pixel);
    }
}

bool CanHalveIntoBgrx(const GstVideoInfo& in, const GstVideoInfo& out) {
    return Convertible(in, out) && out.width <= in.width / 2 && out.height <= in.height / 2;
}

bool CanConvertIntoBgrx(const GstVideoInfo& in, const GstVideoInfo& out) {
    return Convertible(in, out) && out.width == in.width && out.height == in.height;
}

void ConvertIntoBgrx(const GstVideoFrame* in, GstVideoFrame* out) {
    const auto* luma = static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_COMP_DATA(in, 0));
    const auto* u = static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_COMP_DATA(in, 1));
    const auto* v = static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_COMP_DATA(in, 2));
    auto* target = static_cast<std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(out, 0));
    const int width = GST_VIDEO_FRAME_WIDTH(out);
    const int height = GST_VIDEO_FRAME_HEIGHT(out);
    for (int y = 0; y < height; ++y) {
        FullRow(width, luma + std::ptrdiff_t{y} * GST_VIDEO_FRAME_COMP_STRIDE(in, 0),
                u + std::ptrdiff_t{y / 2} * GST_VIDEO_FRAME_COMP_STRIDE(in, 1),
                v + std::ptrdiff_t{y / 2} * GST_VIDEO_FRAME_COMP_STRIDE(in, 2),
                target + std::ptrdiff_t{y} * GST_VIDEO_FRAME_PLANE_STRIDE(out, 0));
    }
}

// The pick's rows and columns index the halved picture: row r takes luma
// rows 2r and 2r + 1 and colour row r, all inside a picture at least twice
// the halved size.
void HalveIntoBgrx(const NearestPick& pick, const GstVideoFrame* in, GstVideoFrame* out) {
    const auto* luma = static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_COMP_DATA(in, 0));
    const auto* u = static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_COMP_DATA(in, 1));
    const auto* v = static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_COMP_DATA(in, 2));
    const std::ptrdiff_t lumaStride = GST_VIDEO_FRAME_COMP_STRIDE(in, 0);
    const std::ptrdiff_t uStride = GST_VIDEO_FRAME_COMP_STRIDE(in, 1);
    const std::ptrdiff_t vStride = GST_VIDEO_FRAME_COMP_STRIDE(in, 2);
    auto* target = static_cast<std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(out, 0));
    const std::ptrdiff_t outStride = GST_VIDEO_FRAME_PLANE_STRIDE(out, 0);
    for (std::size_t y = 0; y < pick.rows.size(); ++y) {
        const std::ptrdiff_t row = pick.rows[y];
        const std::uint8_t* top = luma + 2 * row * lumaStride;
        HalveRow(pick.columns, top, top + lumaStride, u + row * uStride, v + row * vStride,
                 target + static_cast<std::ptrdiff_t>(y) * outStride);
    }
}

}  // namespace korvo::playback
