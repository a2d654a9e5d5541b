/*
 * Negotiates the picture formats of a rotating video transform and produces its frames. The input
 * type fixes the source size and pixel width; GetMediaType combines them with the mode into an
 * output proposal and stores the resulting size and padding in the object. CheckTransform,
 * OutputLength and Transform later read that stored state, so the proposal has to come before the
 * checks and the buffer request. For each frame, Transform picks row strides from the real buffer
 * lengths and hands the planes to RotateFrame through TransformPlanes.
 */
#include "turnfilter/turn_transform.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace korvo::turnfilter {

namespace {

// Buffer sizes and actual data lengths are passed on as signed 32-bit values, so a longer sample
// could not be expressed.
constexpr std::int64_t kMaxLength = std::numeric_limits<std::int32_t>::max();

// The smallest multiple of 4 not below n.
constexpr std::int64_t RoundUp4(std::int64_t n) {
    // For 15 this gives 18 with the low two bits cleared, 16; a multiple such as 16 stays as it
    // is.
    return (n + 3) & ~std::int64_t{3};
}

// |h| without overflow for the most negative height.
std::int32_t AbsHeight(std::int32_t h) {
    return h == std::numeric_limits<std::int32_t>::min() ? std::numeric_limits<std::int32_t>::max()
                                                         : std::abs(h);
}

std::int32_t ClampToInt32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// Row stride of a plane of `rows` rows of `rowBytes` bytes in `available`
// bytes: the 4-byte aligned rows of the bitmap layout when they fit, else
// rows back to back; 0 when not even those fit.
std::int64_t PickStride(std::int64_t rowBytes, std::int64_t rows, std::int64_t available) {
    // Five RGB24 pixels take 15 bytes, so two rows need 32 bytes aligned or 30 packed: 32
    // available gives stride 16, 30 gives 15 and 29 gives 0.
    if (RoundUp4(rowBytes) * rows <= available) return RoundUp4(rowBytes);
    if (rowBytes * rows <= available) return rowBytes;
    return 0;
}

}  // namespace

TurnTransform::TurnTransform() {
    // The lists are matched index by index and the loop in CheckInputType runs over the length of
    // this one, so a new entry must go into all three.
    mMajorTypes = {&MEDIATYPE_Video, &MEDIATYPE_Video};
    mSubTypes = {&MEDIASUBTYPE_RGB24, &MEDIASUBTYPE_RGB32};
    mFormatTypes = {&FORMAT_VideoInfo, &FORMAT_VideoInfo};
}

HRESULT TurnTransform::CheckInputType(const MediaType& type) const {
    for (size_t i = 0; i < mMajorTypes.size(); ++i) {
        if (type.majortype == *mMajorTypes[i] && type.subtype == *mSubTypes[i] &&
            type.formattype == *mFormatTypes[i]) {
            return S_OK;
        }
    }
    return VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT TurnTransform::SetMediaType(PinDirection direction, const MediaType& type) {
    // Kept even when the format block is of another kind, because GetMediaType starts its proposal
    // from this copy. The stored sizes change only for FORMAT_VideoInfo.
    if (direction == PinDirection::Input) mInputConnection = type;
    if (type.formattype != FORMAT_VideoInfo) return S_OK;
    const BitmapInfoHeader& bmi = type.videoInfo.bmiHeader;
    if (direction == PinDirection::Output) {
        mOutHeader = type.videoInfo;
        mOutWidth = bmi.biWidth;
        mOutHeight = AbsHeight(bmi.biHeight);
        return S_OK;
    }
    mInHeader = type.videoInfo;
    mInWidth = bmi.biWidth;
    mInHeight = AbsHeight(bmi.biHeight);
    mInBitCount = bmi.biBitCount;
    // Dropping the descriptor first means that a subtype other than the two RGB ones leaves none
    // behind; Transform then delivers samples of length 0 and TransformPlanes returns false.
    mFrameDesc.reset();
    if (type.subtype == MEDIASUBTYPE_RGB24 || type.subtype == MEDIASUBTYPE_RGB32) {
        mBytesPerPixel = type.subtype == MEDIASUBTYPE_RGB24 ? 3 : 4;
        mFrameDesc = std::make_unique<FrameDesc>();
        mFrameDesc->bytesPerPixel = mBytesPerPixel;
    }
    return S_OK;
}

HRESULT TurnTransform::GetMediaType(int position, MediaType* type) {
    if (position < 0) return E_INVALIDARG;
    if (position > 0) return VFW_S_NO_MORE_ITEMS;
    if (type == nullptr) return E_POINTER;
    if (!mInputConnection) return VFW_E_NOT_CONNECTED;
    *type = *mInputConnection;

    // A quarter turn of 640x480 yields 480x640. With an unknown mode the output size stays as last
    // stored, and FitsMode later refuses to produce frames.
    if (IsKnownMode(mMode)) {
        const FrameSize out = OutputSize(mMode, {mInWidth, mInHeight});
        mOutWidth = out.width;
        mOutHeight = out.height;
    }
    const std::int64_t image =
        std::int64_t{mOutWidth} * std::int64_t{mOutHeight} * std::int64_t{mBytesPerPixel};
    VideoInfoHeader& vih = type->videoInfo;
    vih.bmiHeader.biHeight = mOutHeight;  // bottom-up rows
    vih.bmiHeader.biWidth = mOutWidth;
    vih.bmiHeader.biSizeImage = static_cast<std::uint32_t>(image);
    vih.rcSource = Rect{0, 0, mOutWidth, mOutHeight};
    vih.rcTarget = vih.rcSource;
    type->lSampleSize = static_cast<std::uint32_t>(image);

    const std::int64_t rowBytes = std::int64_t{mOutWidth} * (mInBitCount / 8);
    if (mBytesPerPixel == 3) {
        // For 24-bit input 5 pixels wide, 15 bytes round up to 16 and the padding is 1.
        // OutputLength multiplies padding and width alike by the bytes per pixel, so it reserves
        // (1 + 5) x 3 = 18 bytes per row, enough for the aligned 16. The bit count comes from the
        // input header, hence the clamp against extreme products.
        mRowPadding = ClampToInt32(RoundUp4(rowBytes) - 3 * std::int64_t{mOutWidth});
    } else if (mBytesPerPixel == 4) {
        mRowPadding = ClampToInt32(32 - rowBytes % 32);
    }
    return S_OK;
}

HRESULT TurnTransform::CheckTransform(const MediaType& in, const MediaType& out) const {
    if (out.majortype != MEDIATYPE_Video) return VFW_E_TYPE_NOT_ACCEPTED;
    if (out.subtype != in.subtype) return VFW_E_TYPE_NOT_ACCEPTED;
    if (out.formattype == FORMAT_VideoInfo) {
        const BitmapInfoHeader& bmi = out.videoInfo.bmiHeader;
        // The width must equal the one GetMediaType stored. A negative height would mean top-down
        // rows, while the proposal is bottom-up. The height's value is not compared here; a
        // differing one is caught by FitsMode once the output type has been set.
        if (bmi.biWidth != mOutWidth || bmi.biHeight < 0) return VFW_E_TYPE_NOT_ACCEPTED;
    }
    if (out.formattype != FORMAT_VideoInfo) return VFW_E_TYPE_NOT_ACCEPTED;
    return S_OK;
}

std::int64_t TurnTransform::OutputLength() const {
    const std::int64_t length = (std::int64_t{mRowPadding} + mOutWidth) *
                                std::int64_t{mBytesPerPixel} * std::int64_t{mOutHeight};
    // The -1 makes DecideBufferSize fail, while Transform treats it as length 0.
    return length < 0 || length > kMaxLength ? -1 : length;
}

HRESULT TurnTransform::DecideBufferSize(BufferAllocator* allocator, AllocatorProperties* request) {
    if (allocator == nullptr || request == nullptr) return E_POINTER;
    const std::int64_t length = OutputLength();
    // A size no buffer can have (a hostile or absurd header) fails the
    // connection like a short allocator would.
    if (length < 0) return E_FAIL;
    request->cbBuffer = static_cast<std::int32_t>(length);
    // Alignment and buffer count are filled in only when the request leaves them at zero; the size
    // is overwritten regardless.
    if (request->cbAlign == 0) request->cbAlign = 1;
    if (request->cBuffers == 0) request->cBuffers = 1;
    AllocatorProperties actual;
    if (const HRESULT hr = allocator->SetProperties(*request, &actual); FAILED(hr)) return hr;
    // An allocator may report success yet grant smaller buffers, so the granted size is compared
    // as well.
    return actual.cbBuffer < request->cbBuffer ? E_FAIL : S_OK;
}

bool TurnTransform::FitsMode() const {
    if (!IsKnownMode(mMode) || mInWidth < 0) return false;
    // An accepted output type of another size than the mode gives would
    // make the rows land outside the picture.
    const FrameSize out = OutputSize(mMode, {mInWidth, mInHeight});
    return mOutWidth == out.width && mOutHeight == out.height;
}

bool TurnTransform::TransformPlanes(ConstPlane in, Plane out) {
    if (!mFrameDesc) return false;
    // Size and mode are copied in for each frame, so the descriptor follows the current state;
    // only the bytes per pixel were set along with the input type.
    mFrameDesc->width = mInWidth;
    mFrameDesc->height = mInHeight;
    mFrameDesc->mode = mMode;
    // FitsMode has to be evaluated first: it keeps RotateFrame from running with sizes that do not
    // belong to the mode.
    return FitsMode() && RotateFrame(in, *mFrameDesc, out);
}

bool TurnTransform::RotateInto(const std::uint8_t* in, std::int64_t inLength, std::uint8_t* out,
                               std::int64_t outSize) {
    const std::int64_t inStride =
        PickStride(std::int64_t{mInWidth} * mBytesPerPixel, mInHeight, inLength);
    const std::int64_t outStride =
        PickStride(std::int64_t{mOutWidth} * mBytesPerPixel, mOutHeight, outSize);
    // A zero stride means a buffer is too short for its picture, or the picture has no width;
    // nothing has been written yet.
    if (inStride == 0 || outStride == 0) return false;
    return TransformPlanes(ConstPlane{in, static_cast<std::ptrdiff_t>(inStride)},
                           Plane{out, static_cast<std::ptrdiff_t>(outStride)});
}

HRESULT TurnTransform::Transform(MediaSample* in, MediaSample* out) {
    if (in == nullptr || out == nullptr) return E_POINTER;
    std::uint8_t* inData = nullptr;
    std::uint8_t* outData = nullptr;
    if (const HRESULT hr = in->GetPointer(&inData); FAILED(hr)) return hr;
    if (const HRESULT hr = out->GetPointer(&outData); FAILED(hr)) return hr;

    std::int64_t length = 0;
    if (mFrameDesc) {
        // Without a valid length the sample goes out empty, and the clearing below covers no
        // bytes.
        length = std::max<std::int64_t>(OutputLength(), 0);
        const std::int64_t outSize = std::max(out->GetSize(), 0);
        const std::int64_t inLength = std::max(in->GetActualDataLength(), 0);
        // Frames the routine cannot produce (unknown mode, short buffers)
        // go out black rather than with stale bytes.
        if (!RotateInto(inData, inLength, outData, outSize) && outData != nullptr) {
            // Bounded by both lengths, so clearing does not run past a buffer smaller than the
            // computed sample.
            std::memset(outData, 0, static_cast<size_t>(std::min(length, outSize)));
        }
    }
    if (const HRESULT hr = out->SetActualDataLength(static_cast<std::int32_t>(length));
        FAILED(hr)) {
        return hr;
    }
    // Each output frame is computed from its own input frame alone, so every one can serve as a
    // sync point.
    return out->SetSyncPoint(true);
}

}  // namespace korvo::turnfilter
