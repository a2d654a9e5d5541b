// The still picture's conversions and BMP file, checked against the
// published formulas' corner values and against Qt's BMP reader.
#include <gtest/gtest.h>

#include <QImage>
#include <cstring>
#include <vector>

#include "player/playback/stills/grab_type.h"
#include "player/playback/stills/pic_conver.h"
#include "player/playback/stills/still_picture.h"

namespace korvo::playback {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Bgr {
    int blue;
    int green;
    int red;
};

// One uniform 2x2 frame of each layout.
Bytes Yuy2Frame(std::uint8_t y, std::uint8_t u, std::uint8_t v) {
    return {y, u, y, v, y, u, y, v};
}

Bytes Yv12Frame(std::uint8_t y, std::uint8_t u, std::uint8_t v) {
    return {y, y, y, y, v, u};  // Y plane, V plane, U plane
}

struct ColourCase {
    const char* name;
    bool yuy2;
    std::uint8_t y, u, v;
    Bgr expected;
};

class ColourTest : public testing::TestWithParam<ColourCase> {};

// Black and the truncated near-white of the limited range, and the clamp
// of the full-range formulas.
TEST_P(ColourTest, EveryPixelGetsTheFormulasValue) {
    const ColourCase& c = GetParam();
    const Bytes frame = c.yuy2 ? Yuy2Frame(c.y, c.u, c.v) : Yv12Frame(c.y, c.u, c.v);
    Bytes picture;
    ASSERT_TRUE(c.yuy2 ? ConvertYuy2(frame.data(), frame.size(), 2, 2, picture)
                       : ConvertYv12(frame.data(), frame.size(), 2, 2, picture));
    ASSERT_EQ(picture.size(), 12u);
    for (std::size_t i = 0; i < picture.size(); i += 3) {
        EXPECT_EQ(picture[i], c.expected.blue) << i;
        EXPECT_EQ(picture[i + 1], c.expected.green) << i;
        EXPECT_EQ(picture[i + 2], c.expected.red) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Conversions, ColourTest,
    testing::Values(ColourCase{"Yuy2Black", true, 16, 128, 128, {0, 0, 0}},
                    ColourCase{"Yuy2White", true, 235, 128, 128, {254, 254, 254}},
                    ColourCase{"Yuy2BelowBlack", true, 0, 128, 128, {0, 0, 0}},
                    ColourCase{"Yv12BlueClamps", false, 255, 255, 128, {255, 212, 255}},
                    ColourCase{"Yv12RedClamps", false, 0, 128, 255, {0, 0, 174}},
                    ColourCase{"Yv12Grey", false, 100, 128, 128, {100, 100, 100}},
                    // Green takes 0.337633 of U and 0.698001 of V, as the
                    // red and blue factors belong to.
                    ColourCase{"Yv12Green", false, 128, 28, 28, {0, 231, 0}}),
    [](const testing::TestParamInfo<ColourCase>& info) { return info.param.name; });

// Source row r lands in picture row h-1-r; chroma pairs and quarters
// follow their pixels.
TEST(StillPictureTest, RowsTurnBottomUpAndChromaFollowsItsPixels) {
    // 2x2 YV12: top row white, bottom row black; V raises red on the left.
    const Bytes yv12 = {255, 255, 0, 0, /*V*/ 128, /*U*/ 128};
    Bytes picture;
    ASSERT_TRUE(ConvertYv12(yv12.data(), yv12.size(), 2, 2, picture));
    EXPECT_EQ(Bytes(picture.begin(), picture.begin() + 6), Bytes(6, 0));  // bottom row first
    EXPECT_EQ(Bytes(picture.begin() + 6, picture.end()), Bytes(6, 255));

    // 4x1 YUY2: the second pair has its own chroma (V high: red).
    const Bytes yuy2 = {128, 128, 128, 128, 128, 128, 128, 228};
    ASSERT_TRUE(ConvertYuy2(yuy2.data(), yuy2.size(), 4, 1, picture));
    EXPECT_EQ(picture[2], picture[5]);
    EXPECT_GT(picture[8], picture[2] + 100);
    EXPECT_EQ(picture[8], picture[11]);
}

struct ShortCase {
    const char* name;
    bool yuy2;
    int width;
    int height;
    std::size_t whole;
};

class ShortBufferTest : public testing::TestWithParam<ShortCase> {};

// A buffer one byte short of a whole frame is refused rather than read past
// its end (the buffers here are exactly as long as they claim, so a reader
// that strays shows under a memory checker); odd sizes read only what the
// frame holds.
TEST_P(ShortBufferTest, OnlyWholeFramesAreConverted) {
    const ShortCase& c = GetParam();
    EXPECT_EQ(c.yuy2 ? Yuy2FrameBytes(c.width, c.height) : Yv12FrameBytes(c.width, c.height),
              c.whole);
    Bytes picture{1, 2, 3};
    const auto convert = [&](const Bytes& frame) {
        return c.yuy2 ? ConvertYuy2(frame.data(), frame.size(), c.width, c.height, picture)
                      : ConvertYv12(frame.data(), frame.size(), c.width, c.height, picture);
    };
    EXPECT_FALSE(convert(Bytes(c.whole - 1, 128)));
    EXPECT_EQ(picture, (Bytes{1, 2, 3}));
    EXPECT_TRUE(convert(Bytes(c.whole, 128)));
    EXPECT_EQ(picture.size(), std::size_t(c.width) * c.height * 3);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ShortBufferTest,
                         testing::Values(ShortCase{"Yuy2Vga", true, 640, 480, 614400},
                                         ShortCase{"Yuy2Odd", true, 3, 3, 18},
                                         ShortCase{"Yv12Vga", false, 640, 480, 460800},
                                         ShortCase{"Yv12Odd", false, 3, 3, 11}),
                         [](const testing::TestParamInfo<ShortCase>& info) {
                             return info.param.name;
                         });

TEST(StillPictureTest, ImpossibleSizesConvertNothing) {
    const Bytes frame(64, 0);
    Bytes picture;
    for (const auto& [w, h] : {std::pair{0, 2}, {2, 0}, {-2, 2}, {65536, 65536}}) {
        EXPECT_FALSE(ConvertYuy2(frame.data(), frame.size(), w, h, picture)) << w << "x" << h;
        EXPECT_FALSE(ConvertYv12(frame.data(), frame.size(), w, h, picture)) << w << "x" << h;
        EXPECT_TRUE(MakeBmpFile(w, h, picture).empty());
    }
}

std::uint32_t Le32(const Bytes& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}

std::uint16_t Le16(const Bytes& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

TEST(BmpFileTest, VgaPictureHasTheTablesHeader) {
    const Bytes picture(640 * 480 * 3, 7);
    const Bytes file = MakeBmpFile(640, 480, picture);
    ASSERT_EQ(file.size(), 921654u);
    EXPECT_EQ(Le16(file, 0), 0x4D42);
    EXPECT_EQ(Le32(file, 2), 921654u);
    EXPECT_EQ(Le32(file, 6), 0u);
    EXPECT_EQ(Le32(file, 10), 54u);
    EXPECT_EQ(Le32(file, 14), 40u);
    EXPECT_EQ(Le32(file, 18), 640u);
    EXPECT_EQ(Le32(file, 22), 480u);
    EXPECT_EQ(Le16(file, 26), 1);
    EXPECT_EQ(Le16(file, 28), 24);
    for (std::size_t at = 30; at < 54; at += 4) EXPECT_EQ(Le32(file, at), 0u) << at;
    EXPECT_TRUE(std::equal(file.begin() + 54, file.end(), picture.begin()));
}

// Widths whose rows are not a multiple of 4 bytes get padded rows, which
// a reader no one here wrote opens with every pixel in place.
TEST(BmpFileTest, PaddedRowsReadBackPixelForPixel) {
    for (const auto& [w, h] : {std::pair{5, 3}, {6, 2}, {1, 1}, {4, 4}}) {
        Bytes picture(std::size_t(w) * h * 3);
        for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = std::uint8_t(i * 37 + 11);
        const Bytes file = MakeBmpFile(w, h, picture);
        const std::size_t stride = (std::size_t(w) * 3 + 3) / 4 * 4;
        ASSERT_EQ(file.size(), 54 + stride * h);
        EXPECT_EQ(Le32(file, 2), file.size());
        QImage image;
        ASSERT_TRUE(image.loadFromData(file.data(), static_cast<int>(file.size()), "BMP"))
            << w << "x" << h;
        ASSERT_EQ(image.size(), QSize(w, h));
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // Picture rows run bottom up, the image's top down.
                const std::uint8_t* p = picture.data() + (std::size_t(h - 1 - y) * w + x) * 3;
                EXPECT_EQ(image.pixel(x, y), qRgb(p[2], p[1], p[0])) << w << "x" << h << " " << x
                                                                      << "," << y;
            }
        }
    }
}

TEST(PicConverTest, BmpBecomesADecodableJpegAndNothingElseIsWritten) {
    Bytes picture(64 * 48 * 3);
    for (std::size_t i = 0; i < picture.size(); i += 3) picture[i + 2] = 200;  // red
    const Bytes bmp = MakeBmpFile(64, 48, picture);
    const QByteArray input(reinterpret_cast<const char*>(bmp.data()), int(bmp.size()));
    CPicConver converter;
    QByteArray jpeg;
    ASSERT_TRUE(converter.Convert(input, jpeg, "jpeg"));
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(jpeg, "JPEG"));
    EXPECT_EQ(decoded.size(), QSize(64, 48));
    EXPECT_NEAR(qRed(decoded.pixel(30, 20)), 200, 6);
    EXPECT_LT(qGreen(decoded.pixel(30, 20)), 8);

    // The type word is compared as given, and garbage is no image.
    for (const auto& [data, word] : {std::pair{input, QString("JPEG")},
                                     {input, QString("x-unknown")},
                                     {QByteArray("not an image"), QString("jpeg")}}) {
        QByteArray out("stale");
        EXPECT_FALSE(converter.Convert(data, out, word)) << word.toStdString();
        EXPECT_TRUE(out.isEmpty());
    }
}

TEST(GrabTypeTest, SizeComesFromAWholeVideoInfoBlockOnly) {
    int w = 0;
    int h = 0;
    GrabMediaType type = VideoGrabType(MEDIASUBTYPE_YV12, 352, 288, 12);
    ASSERT_TRUE(GrabFrameSize(type, w, h));
    EXPECT_EQ(w, 352);
    EXPECT_EQ(h, 288);
    GrabMediaType shortBlock = type;
    shortBlock.format.resize(87);
    GrabMediaType audio = type;
    audio.majortype = GUID_NULL;
    GrabMediaType otherFormat = type;
    otherFormat.formattype = GUID_NULL;
    for (const GrabMediaType& bad : {shortBlock, audio, otherFormat, GrabMediaType{}}) {
        EXPECT_FALSE(GrabFrameSize(bad, w, h));
    }
}

}  // namespace
}  // namespace korvo::playback
