// The transform side of the rotation filter: which types it accepts, which
// output type it proposes for the current mode, how large the output buffers
// are and how each frame is produced. Each operation is named after the
// transform-filter hook that calls it; the order of calls is
//   CheckInputType, SetMediaType(Input)            input pin connected
//   GetMediaType(0), CheckTransform, SetMediaType(Output), DecideBufferSize
//   Transform                                       once per frame
// The object takes no lock: connections happen under the owner's filter
// lock, Transform under its streaming lock, and the mode only changes while
// the output is unconnected.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/com/hresult.h"
#include "turnfilter/media_type.h"
#include "turnfilter/rotate_frame.h"

namespace korvo::turnfilter {

struct FrameSize {
    std::int32_t width;
    std::int32_t height;
};

// The output size of `mode` for an input of `in`: quarter turns and the
// transpose exchange the sides. Unknown modes keep the input's size.
constexpr FrameSize OutputSize(std::int32_t mode, FrameSize in) {
    return SwapsSides(mode) ? FrameSize{in.height, in.width} : in;
}

class TurnTransform {
  public:
    TurnTransform();

    void SetMode(std::int32_t mode) { mMode = mode; }
    std::int32_t mode() const { return mMode; }

    // S_OK when major type, subtype and format type match an accepted entry
    // (RGB24 or RGB32 video with a VIDEOINFOHEADER); the format block is not
    // looked at.
    HRESULT CheckInputType(const MediaType& type) const;
    // Records the type a pin was connected with. Always S_OK.
    HRESULT SetMediaType(PinDirection direction, const MediaType& type);
    // The input pin was disconnected: later proposals have nothing to copy.
    void BreakInputConnection() { mInputConnection.reset(); }
    // The output proposal: only position 0 exists.
    HRESULT GetMediaType(int position, MediaType* type);
    HRESULT CheckTransform(const MediaType& in, const MediaType& out) const;
    HRESULT DecideBufferSize(BufferAllocator* allocator, AllocatorProperties* request);
    HRESULT Transform(MediaSample* in, MediaSample* out);
    // The same frame production for a caller that holds its frames as planes
    // with their own strides and row order (the media framework's frames).
    // False, leaving `out` untouched, when the agreed sizes do not fit the
    // mode or the mode is unknown.
    bool TransformPlanes(ConstPlane in, Plane out);
    // Whether the sizes of the last input and output types set are the ones
    // the current mode gives: frames can be produced.
    bool FitsMode() const;

    // Connection state, for the owner and for inspection.
    std::int32_t outWidth() const { return mOutWidth; }
    std::int32_t outHeight() const { return mOutHeight; }
    std::int32_t inWidth() const { return mInWidth; }
    std::int32_t inHeight() const { return mInHeight; }
    std::int32_t bytesPerPixel() const { return mBytesPerPixel; }
    std::int32_t rowPadding() const { return mRowPadding; }
    std::int32_t inBitCount() const { return mInBitCount; }
    const FrameDesc* frameDesc() const { return mFrameDesc.get(); }
    const VideoInfoHeader& inHeader() const { return mInHeader; }
    const VideoInfoHeader& outHeader() const { return mOutHeader; }

  private:
    // Bytes per output sample: (P + W') x b x H'; -1 when it does not fit
    // a sample length.
    std::int64_t OutputLength() const;
    // Rotates `in` into `out` when their sizes allow; false leaves `out`
    // untouched.
    bool RotateInto(const std::uint8_t* in, std::int64_t inLength, std::uint8_t* out,
                    std::int64_t outSize);

    // Accepted input types, as three parallel lists.
    std::vector<const GUID*> mMajorTypes;
    std::vector<const GUID*> mSubTypes;
    std::vector<const GUID*> mFormatTypes;
    std::unique_ptr<FrameDesc> mFrameDesc;
    std::int32_t mMode = 0;
    std::int32_t mOutWidth = 0;
    std::int32_t mOutHeight = 0;  // never negative
    std::int32_t mInHeight = 0;
    std::int32_t mInWidth = 0;
    std::int32_t mBytesPerPixel = 4;
    std::int32_t mRowPadding = 0;
    std::int32_t mInBitCount = 0;
    VideoInfoHeader mInHeader{};
    VideoInfoHeader mOutHeader{};
    // The input pin's connection type, which the proposal starts from.
    std::optional<MediaType> mInputConnection;
};

}  // namespace korvo::turnfilter
