// Type negotiation, buffer sizes and frame production of the transform.
#include "turnfilter/turn_transform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <numeric>
#include <tuple>
#include <vector>

using namespace korvo::turnfilter;

namespace {

// Builds a type that CheckInputType can judge one field at a time. biSizeImage, lSampleSize and
// the rectangles are not filled in here, so the figures the proposal tests expect in them have to
// be worked out by the transform.
MediaType VideoType(const GUID& subtype, int width, int height,
                    const GUID& format = FORMAT_VideoInfo) {
    MediaType t;
    t.majortype = MEDIATYPE_Video;
    t.subtype = subtype;
    t.formattype = format;
    BitmapInfoHeader& bmi = t.videoInfo.bmiHeader;
    bmi.biSize = sizeof(BitmapInfoHeader);
    bmi.biWidth = width;
    bmi.biHeight = height;
    bmi.biPlanes = 1;
    // Any subtype other than RGB24 is given 32 bits, including ones the transform refuses.
    bmi.biBitCount = subtype == MEDIASUBTYPE_RGB24 ? 24 : 32;
    // In units of 100 ns, so 400000 is 40 ms or 25 frames a second. The proposal must carry it
    // over unchanged.
    t.videoInfo.AvgTimePerFrame = 400000;
    return t;
}

// Allocator that can grant shortBy bytes less than requested, or fail outright with a chosen
// result, so that both refusal paths of DecideBufferSize can be driven.
class FakeAllocator : public BufferAllocator {
  public:
    explicit FakeAllocator(int shortBy = 0, HRESULT result = S_OK)
        : shortBy_(shortBy), result_(result) {}
    HRESULT SetProperties(const AllocatorProperties& request,
                          AllocatorProperties* actual) override {
        // Recorded before the failure check, so a test can read the request even when the call
        // fails.
        seen = request;
        if (FAILED(result_)) return result_;
        *actual = request;
        actual->cbBuffer -= shortBy_;
        return S_OK;
    }
    AllocatorProperties seen;

  private:
    int shortBy_;
    HRESULT result_;
};

// Sample over a plain vector whose public fields let a test fill the bytes, inspect what was
// written and make GetPointer fail. The data length starts at the full size.
class FakeSample : public MediaSample {
  public:
    explicit FakeSample(size_t size, std::uint8_t fill = 0)
        : data(size, fill), length(static_cast<std::int32_t>(size)) {}
    HRESULT GetPointer(std::uint8_t** p) override {
        if (FAILED(pointerResult)) return pointerResult;
        *p = data.data();
        return S_OK;
    }
    std::int32_t GetSize() const override { return static_cast<std::int32_t>(data.size()); }
    std::int32_t GetActualDataLength() const override { return length; }
    HRESULT SetActualDataLength(std::int32_t l) override {
        // A length beyond the storage is refused and the old one kept. The undersized sample test
        // gets its VFW_E_BUFFER_OVERFLOW from here.
        if (l > GetSize()) return VFW_E_BUFFER_OVERFLOW;
        length = l;
        return S_OK;
    }
    HRESULT SetSyncPoint(bool s) override {
        sync = s;
        return S_OK;
    }
    std::vector<std::uint8_t> data;
    std::int32_t length;
    bool sync = false;
    HRESULT pointerResult = S_OK;
};

// Connects input and output the way the framework does and returns the
// proposed output type.
MediaType Connect(TurnTransform& t, const MediaType& in, AllocatorProperties* request = nullptr) {
    // The order matters: there is no proposal until the input type is set, and CheckTransform
    // compares against the width that the proposal stored. EXPECT is used throughout because
    // gtest's ASSERT macros cannot be used in a function that returns a value.
    EXPECT_EQ(t.CheckInputType(in), S_OK);
    EXPECT_EQ(t.SetMediaType(PinDirection::Input, in), S_OK);
    MediaType out;
    EXPECT_EQ(t.GetMediaType(0, &out), S_OK);
    EXPECT_EQ(t.CheckTransform(in, out), S_OK);
    EXPECT_EQ(t.SetMediaType(PinDirection::Output, out), S_OK);
    FakeAllocator alloc;
    AllocatorProperties req;
    EXPECT_EQ(t.DecideBufferSize(&alloc, &req), S_OK);
    if (request) *request = req;
    return out;
}

}  // namespace

// Other tests lean on these starting values: those that never call SetMode run in mode 0, a fresh
// object accepts only output width 0, and a null descriptor leads to empty samples.
TEST(TransformState, FreshObject) {
    TurnTransform t;
    EXPECT_EQ(t.mode(), 0);
    EXPECT_EQ(t.bytesPerPixel(), 4);
    EXPECT_EQ(t.outWidth(), 0);
    EXPECT_EQ(t.rowPadding(), 0);
    EXPECT_EQ(t.frameDesc(), nullptr);
}

TEST(InputTypes, OnlyRgbVideoWithVideoInfoIsAccepted) {
    TurnTransform t;
    const GUID yuy2{0x32595559, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
    EXPECT_EQ(t.CheckInputType(VideoType(MEDIASUBTYPE_RGB24, 4, 4)), S_OK);
    EXPECT_EQ(t.CheckInputType(VideoType(MEDIASUBTYPE_RGB32, 4, 4)), S_OK);
    // The helper gives this type 32 bits like RGB32, so the refusal must come from the subtype and
    // not from the bit count.
    EXPECT_EQ(t.CheckInputType(VideoType(yuy2, 4, 4)), VFW_E_TYPE_NOT_ACCEPTED);
    EXPECT_EQ(t.CheckInputType(VideoType(MEDIASUBTYPE_RGB24, 4, 4, GUID_NULL)),
              VFW_E_TYPE_NOT_ACCEPTED);
    // Starts from an accepted type and changes the major type alone, so nothing else can cause the
    // refusal.
    MediaType audio = VideoType(MEDIASUBTYPE_RGB24, 4, 4);
    audio.majortype = GUID_NULL;
    EXPECT_EQ(t.CheckInputType(audio), VFW_E_TYPE_NOT_ACCEPTED);
    // The format block is not examined.
    EXPECT_EQ(t.CheckInputType(VideoType(MEDIASUBTYPE_RGB32, -5, 0)), S_OK);
}

TEST(InputTypes, SettingTheInputRecordsSizesAndANewDescriptor) {
    TurnTransform t;
    // A negative height marks a top-down image; the transform stores its magnitude, so -240 reads
    // back as 240.
    EXPECT_EQ(t.SetMediaType(PinDirection::Input, VideoType(MEDIASUBTYPE_RGB24, 320, -240)), S_OK);
    EXPECT_EQ(t.inWidth(), 320);
    EXPECT_EQ(t.inHeight(), 240);
    EXPECT_EQ(t.inBitCount(), 24);
    EXPECT_EQ(t.bytesPerPixel(), 3);
    ASSERT_NE(t.frameDesc(), nullptr);
    EXPECT_EQ(t.frameDesc()->bytesPerPixel, 3);
    EXPECT_EQ(t.frameDesc()->mode, 0);
    EXPECT_EQ(t.outWidth(), 0);  // the output size waits for the proposal
    // A type without a VIDEOINFOHEADER changes nothing.
    EXPECT_EQ(t.SetMediaType(PinDirection::Input, VideoType(MEDIASUBTYPE_RGB32, 8, 8, GUID_NULL)),
              S_OK);
    EXPECT_EQ(t.inWidth(), 320);
    EXPECT_EQ(t.bytesPerPixel(), 3);
    // The most negative height does not overflow.
    EXPECT_EQ(t.SetMediaType(PinDirection::Input, VideoType(MEDIASUBTYPE_RGB32, 8, INT32_MIN)),
              S_OK);
    // Negating INT32_MIN would give 2147483648, one more than an int32 can hold. Only the sign of
    // the result is fixed here, not its value.
    EXPECT_GT(t.inHeight(), 0);
}

// One row of expectations. image counts the output's packed pixel bytes, padding is in pixels per
// row, and buffer is the size with that padding included: (outWidth + padding) * bytes per pixel *
// outHeight.
struct SizeCase {
    GUID subtype;
    int width, height, mode;
    int outWidth, outHeight;
    std::uint32_t image;
    int padding;
    std::int32_t buffer;
};

class OutputProposal : public ::testing::TestWithParam<SizeCase> {};

TEST_P(OutputProposal, SizesPaddingAndBuffer) {
    const SizeCase& c = GetParam();
    TurnTransform t;
    // Set before connecting, because the proposed size and the padding both follow from the mode.
    t.SetMode(c.mode);
    AllocatorProperties request;
    const MediaType out = Connect(t, VideoType(c.subtype, c.width, c.height), &request);
    const BitmapInfoHeader& bmi = out.videoInfo.bmiHeader;
    EXPECT_EQ(bmi.biWidth, c.outWidth);
    EXPECT_EQ(bmi.biHeight, c.outHeight);
    EXPECT_EQ(bmi.biSizeImage, c.image);
    EXPECT_EQ(out.lSampleSize, c.image);
    EXPECT_EQ(out.videoInfo.rcSource.right, c.outWidth);
    EXPECT_EQ(out.videoInfo.rcTarget.bottom, c.outHeight);
    EXPECT_EQ(out.videoInfo.AvgTimePerFrame, 400000);
    EXPECT_TRUE(out.subtype == c.subtype);
    EXPECT_EQ(t.rowPadding(), c.padding);
    EXPECT_EQ(request.cbBuffer, c.buffer);

    // Every sample carries the buffer length.
    FakeSample in(static_cast<size_t>(c.width) * std::abs(c.height) *
                  (c.subtype == MEDIASUBTYPE_RGB24 ? 3 : 4));
    // The input above holds packed rows only. At 350 pixels of RGB24 that is 1050 bytes a row,
    // where a DIB row would take 1052.
    FakeSample outSample(static_cast<size_t>(request.cbBuffer));
    EXPECT_EQ(t.Transform(&in, &outSample), S_OK);
    // The length includes the row padding: the 350 x 240 case in mode 0 reports 253440 bytes, not
    // the 252000 of its image.
    EXPECT_EQ(outSample.length, c.buffer);
    EXPECT_TRUE(outSample.sync);
}

// Modes 1, 3 and 6 swap width and height, mode 0 keeps them. For 640 x 480 RGB32 in mode 0 the
// image is 640 * 4 * 480 = 1228800 bytes, and 32 more pixels a row make the buffer 672 * 4 * 480 =
// 1290240. The last case also shows a negative input height turning into a positive output width.
INSTANTIATE_TEST_SUITE_P(
    Figures, OutputProposal,
    ::testing::Values(SizeCase{MEDIASUBTYPE_RGB24, 640, 480, 1, 480, 640, 921600, 0, 921600},
                      SizeCase{MEDIASUBTYPE_RGB32, 640, 480, 0, 640, 480, 1228800, 32, 1290240},
                      SizeCase{MEDIASUBTYPE_RGB24, 350, 240, 0, 350, 240, 252000, 2, 253440},
                      SizeCase{MEDIASUBTYPE_RGB32, 636, 480, 0, 636, 480, 1221120, 16, 1251840},
                      SizeCase{MEDIASUBTYPE_RGB24, 350, 240, 6, 240, 350, 252000, 0, 252000},
                      SizeCase{MEDIASUBTYPE_RGB24, 351, -240, 3, 240, 351, 252720, 0, 252720}));

TEST(OutputProposal, PositionsAndMissingInput) {
    TurnTransform t;
    MediaType out;
    // The position is judged before the connection: with no input set, position 1 still ends the
    // list and -1 is still invalid. Only position 0 reports the missing input.
    EXPECT_EQ(t.GetMediaType(1, &out), VFW_S_NO_MORE_ITEMS);
    EXPECT_EQ(t.GetMediaType(-1, &out), E_INVALIDARG);
    EXPECT_EQ(t.GetMediaType(0, &out), VFW_E_NOT_CONNECTED);
    t.SetMediaType(PinDirection::Input, VideoType(MEDIASUBTYPE_RGB24, 4, 2));
    t.BreakInputConnection();
    EXPECT_EQ(t.GetMediaType(0, &out), VFW_E_NOT_CONNECTED);
}

TEST(OutputProposal, ModeChangeBetweenConnectionsAndUnknownModes) {
    TurnTransform t;
    t.SetMode(1);
    MediaType out = Connect(t, VideoType(MEDIASUBTYPE_RGB32, 64, 48));
    EXPECT_EQ(out.videoInfo.bmiHeader.biWidth, 48);
    t.SetMode(0);
    // The proposal is computed from the current mode at each call, so the same input now gives 64
    // x 48 without being set again.
    ASSERT_EQ(t.GetMediaType(0, &out), S_OK);
    EXPECT_EQ(out.videoInfo.bmiHeader.biWidth, 64);
    EXPECT_EQ(out.videoInfo.bmiHeader.biHeight, 48);
    // An unknown mode keeps the last size...
    t.SetMode(9);
    ASSERT_EQ(t.GetMediaType(0, &out), S_OK);
    EXPECT_EQ(out.videoInfo.bmiHeader.biWidth, 64);
    // ...which on a fresh object is 0 x 0.
    TurnTransform fresh;
    fresh.SetMode(-1);
    fresh.SetMediaType(PinDirection::Input, VideoType(MEDIASUBTYPE_RGB32, 64, 48));
    // The call succeeds even though no size was ever worked out; callers cannot take S_OK to mean
    // a usable size.
    ASSERT_EQ(fresh.GetMediaType(0, &out), S_OK);
    EXPECT_EQ(out.videoInfo.bmiHeader.biWidth, 0);
    EXPECT_EQ(out.videoInfo.bmiHeader.biHeight, 0);
}

// Each rejected pair departs from the accepted one in one respect: subtype in either direction,
// width, sign of the height, format type or major type.
TEST(OutputTypes, CheckTransformRejections) {
    TurnTransform t;
    const MediaType in32 = VideoType(MEDIASUBTYPE_RGB32, 64, 48);
    const MediaType out = Connect(t, in32);
    EXPECT_EQ(t.CheckTransform(in32, VideoType(MEDIASUBTYPE_RGB24, 64, 48)),
              VFW_E_TYPE_NOT_ACCEPTED);
    const MediaType in24 = VideoType(MEDIASUBTYPE_RGB24, 64, 48);
    EXPECT_EQ(t.CheckTransform(in24, out), VFW_E_TYPE_NOT_ACCEPTED);
    EXPECT_EQ(t.CheckTransform(in32, VideoType(MEDIASUBTYPE_RGB32, 63, 48)),
              VFW_E_TYPE_NOT_ACCEPTED);
    // Unlike the input, an output with a negative height is refused.
    EXPECT_EQ(t.CheckTransform(in32, VideoType(MEDIASUBTYPE_RGB32, 64, -48)),
              VFW_E_TYPE_NOT_ACCEPTED);
    EXPECT_EQ(t.CheckTransform(in32, VideoType(MEDIASUBTYPE_RGB32, 64, 48, GUID_NULL)),
              VFW_E_TYPE_NOT_ACCEPTED);
    MediaType notVideo = out;
    notVideo.majortype = GUID_NULL;
    EXPECT_EQ(t.CheckTransform(in32, notVideo), VFW_E_TYPE_NOT_ACCEPTED);
    // A different height passes; it is judged against the stored width only.
    EXPECT_EQ(t.CheckTransform(in32, VideoType(MEDIASUBTYPE_RGB32, 64, 12)), S_OK);
    // A fresh object judges against width 0.
    TurnTransform fresh;
    // Width 0 matches although the input passed alongside is 64 wide, so the input's own width
    // plays no part.
    EXPECT_EQ(fresh.CheckTransform(in32, VideoType(MEDIASUBTYPE_RGB32, 0, 5)), S_OK);
}

TEST(BufferSize, AllocatorOutcomes) {
    TurnTransform t;
    Connect(t, VideoType(MEDIASUBTYPE_RGB24, 350, 240));
    FakeAllocator exact;
    AllocatorProperties req;
    EXPECT_EQ(t.DecideBufferSize(&exact, &req), S_OK);
    // A request left at its defaults goes out as one buffer with alignment 1.
    EXPECT_EQ(exact.seen.cBuffers, 1);
    EXPECT_EQ(exact.seen.cbAlign, 1);
    // The fields are buffer count, size, alignment and prefix. Values the caller has already
    // chosen are kept.
    req = AllocatorProperties{3, 0, 16, 8};
    EXPECT_EQ(t.DecideBufferSize(&exact, &req), S_OK);
    EXPECT_EQ(exact.seen.cBuffers, 3);
    EXPECT_EQ(exact.seen.cbAlign, 16);
    EXPECT_EQ(exact.seen.cbPrefix, 8);
    // One byte less than the 253440 needed is enough to fail, even though the allocator itself
    // reported success.
    FakeAllocator oneShort(1);
    req = {};
    EXPECT_EQ(t.DecideBufferSize(&oneShort, &req), E_FAIL);
    FakeAllocator broken(0, E_OUTOFMEMORY);
    EXPECT_EQ(t.DecideBufferSize(&broken, &req), E_OUTOFMEMORY);
    // A header whose frame cannot be a sample fails instead of overflowing.
    TurnTransform huge;
    Connect(huge, VideoType(MEDIASUBTYPE_RGB24, 100, 48));
    // 2^20 * 2^20 pixels of 4 bytes are 2^42 bytes, far beyond the 32-bit sample length. The type
    // itself is accepted and proposed; the failure comes only when the buffer is sized.
    huge.SetMediaType(PinDirection::Input, VideoType(MEDIASUBTYPE_RGB32, 1 << 20, 1 << 20));
    MediaType out;
    ASSERT_EQ(huge.GetMediaType(0, &out), S_OK);
    huge.SetMediaType(PinDirection::Output, out);
    EXPECT_EQ(huge.DecideBufferSize(&exact, &req), E_FAIL);
}

TEST(Frames, DibRowsAreHonouredAndPaddingIsLeftAlone) {
    // 5 x 3 RGB24: rows of 15 bytes padded to 16 on both sides.
    constexpr int W = 5, H = 3;
    TurnTransform t;
    t.SetMode(1);
    AllocatorProperties req;
    Connect(t, VideoType(MEDIASUBTYPE_RGB24, W, H), &req);
    FakeSample in(16 * H);
    for (int r = 0; r < H; ++r) {
        // All three bytes of a pixel get the same value, unique to its position: (4, 2) holds 25.
        // A misplaced pixel therefore shows up by value.
        for (int x = 0; x < W; ++x) std::memset(&in.data[r * 16 + x * 3], 10 * r + x + 1, 3);
        in.data[r * 16 + 15] = 0xAA;  // padding: must not show up
    }
    FakeSample out(static_cast<size_t>(req.cbBuffer), 0xEE);
    ASSERT_EQ(t.Transform(&in, &out), S_OK);
    // Output 3 x 5, rows of 9 bytes padded to 12.
    for (int x = 0; x < W; ++x) {
        // For example source (4, 2) lands in row 0, column 2, at byte 6.
        for (int r = 0; r < H; ++r) {
            // Source (x, r) goes to row W-1-x, column r.
            EXPECT_EQ(out.data[(W - 1 - x) * 12 + r * 3], 10 * r + x + 1) << x << "," << r;
        }
        // The transform writes only the 9 pixel bytes of a row, so the fill value survives in the
        // other 3.
        for (int pad = 9; pad < 12; ++pad) EXPECT_EQ(out.data[(W - 1 - x) * 12 + pad], 0xEE);
    }

    // An input that only holds packed rows is read as packed rows.
    FakeSample packed(W * 3 * H);
    std::iota(packed.data.begin(), packed.data.end(), 1);
    ASSERT_EQ(t.Transform(&packed, &out), S_OK);
    EXPECT_EQ(out.data[(W - 1) * 12], 1);       // source (0, 0)
    EXPECT_EQ(out.data[(W - 1) * 12 + 3], 16);  // source (0, 1)
}

TEST(Frames, UnproducibleFramesGoOutBlackWithinTheBuffer) {
    TurnTransform t;
    AllocatorProperties req;
    Connect(t, VideoType(MEDIASUBTYPE_RGB32, 8, 4), &req);
    FakeSample in(8 * 4 * 4, 0x77);
    FakeSample out(static_cast<size_t>(req.cbBuffer), 0xEE);

    t.SetMode(42);  // as the filter would after an unchecked SetRotation
    ASSERT_EQ(t.Transform(&in, &out), S_OK);
    // Changing the mode after connecting leaves the agreed sample length as it was.
    EXPECT_EQ(out.length, req.cbBuffer);
    EXPECT_EQ(out.data, std::vector<std::uint8_t>(out.data.size(), 0));

    // A short input is not read past its end.
    t.SetMode(0);
    FakeSample shortIn(8 * 4 * 4 - 1, 0x77);
    // The previous frame left this buffer black, so it is refilled; otherwise the check below
    // would pass with nothing written.
    std::fill(out.data.begin(), out.data.end(), 0xEE);
    ASSERT_EQ(t.Transform(&shortIn, &out), S_OK);
    EXPECT_EQ(out.data[0], 0);

    // An accepted output of another height than the mode gives.
    ASSERT_EQ(t.SetMediaType(PinDirection::Output, VideoType(MEDIASUBTYPE_RGB32, 8, 2)), S_OK);
    FakeAllocator alloc;
    req = {};
    ASSERT_EQ(t.DecideBufferSize(&alloc, &req), S_OK);
    FakeSample small(static_cast<size_t>(req.cbBuffer), 0xEE);
    ASSERT_EQ(t.Transform(&in, &small), S_OK);
    EXPECT_EQ(small.data, std::vector<std::uint8_t>(small.data.size(), 0));
    // A sample smaller than the agreed length is an error, not an overrun.
    FakeSample tiny(8, 0xEE);
    // The 8 bytes that exist are still blacked before the length is refused.
    EXPECT_EQ(t.Transform(&in, &tiny), VFW_E_BUFFER_OVERFLOW);
    EXPECT_EQ(tiny.data, std::vector<std::uint8_t>(8, 0));
}

TEST(Frames, NoDescriptorMeansEmptySamplesAndSampleErrorsPassThrough) {
    TurnTransform t;
    FakeSample in(16), out(16, 0xEE);
    // Not an error: the sample goes out marked as a sync point with length 0 and its bytes
    // untouched.
    ASSERT_EQ(t.Transform(&in, &out), S_OK);
    EXPECT_EQ(out.length, 0);
    EXPECT_TRUE(out.sync);
    EXPECT_EQ(out.data, std::vector<std::uint8_t>(16, 0xEE));
    // Both pointers are fetched even when there is no descriptor. The input is restored before the
    // output is made to fail, so each code can be traced to its own sample.
    in.pointerResult = E_OUTOFMEMORY;
    EXPECT_EQ(t.Transform(&in, &out), E_OUTOFMEMORY);
    in.pointerResult = S_OK;
    out.pointerResult = E_UNEXPECTED;
    EXPECT_EQ(t.Transform(&in, &out), E_UNEXPECTED);
}
