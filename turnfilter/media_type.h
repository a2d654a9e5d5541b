// Media-type records as the rotation filter's type logic sees them: the
// identifiers of the type and, for video, the VIDEOINFOHEADER format block in
// its published 88-byte layout.
#pragma once

#include <cstdint>

#include "platform/com/guid.h"
#include "platform/com/hresult.h"
#include "platform/com/media_types.h"

namespace korvo::turnfilter {

struct Rect {
    std::int32_t left;
    std::int32_t top;
    std::int32_t right;
    std::int32_t bottom;
};

struct BitmapInfoHeader {
    std::uint32_t biSize;
    std::int32_t biWidth;
    std::int32_t biHeight;  // positive: bottom-up rows
    std::uint16_t biPlanes;
    std::uint16_t biBitCount;
    std::uint32_t biCompression;
    std::uint32_t biSizeImage;
    std::int32_t biXPelsPerMeter;
    std::int32_t biYPelsPerMeter;
    std::uint32_t biClrUsed;
    std::uint32_t biClrImportant;
};

struct VideoInfoHeader {
    Rect rcSource;
    Rect rcTarget;
    std::uint32_t dwBitRate;
    std::uint32_t dwBitErrorRate;
    std::int64_t AvgTimePerFrame;  // 100 ns units
    BitmapInfoHeader bmiHeader;
};

static_assert(sizeof(BitmapInfoHeader) == 40);
static_assert(sizeof(VideoInfoHeader) == 88);

struct MediaType {
    GUID majortype = GUID_NULL;
    GUID subtype = GUID_NULL;
    GUID formattype = GUID_NULL;
    VideoInfoHeader videoInfo{};  // meaningful for FORMAT_VideoInfo only
    std::uint32_t lSampleSize = 0;
};

enum class PinDirection { Input, Output };

// What an output pin asks of its buffer allocator, and what it got.
struct AllocatorProperties {
    std::int32_t cBuffers = 0;
    std::int32_t cbBuffer = 0;
    std::int32_t cbAlign = 0;
    std::int32_t cbPrefix = 0;
};

// The allocator side of an output connection.
class BufferAllocator {
  public:
    virtual ~BufferAllocator() = default;
    // Applies `request` and reports what was granted in `actual`.
    virtual HRESULT SetProperties(const AllocatorProperties& request,
                                  AllocatorProperties* actual) = 0;
};

// One media sample: a buffer of GetSize() bytes, GetActualDataLength() of
// which hold data.
class MediaSample {
  public:
    virtual ~MediaSample() = default;
    virtual HRESULT GetPointer(std::uint8_t** data) = 0;
    virtual std::int32_t GetSize() const = 0;
    virtual std::int32_t GetActualDataLength() const = 0;
    // Fails with VFW_E_BUFFER_OVERFLOW for a length beyond GetSize().
    virtual HRESULT SetActualDataLength(std::int32_t length) = 0;
    virtual HRESULT SetSyncPoint(bool sync) = 0;
};

}  // namespace korvo::turnfilter
