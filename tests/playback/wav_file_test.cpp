/*
 * Checks the WAV header reader and the ADPCM block arithmetic. Most files are built byte by byte
 * with Put16, Put32 and AdpcmWav, written to a temporary folder and read back, so each offset and
 * size is known beforehand. A last test compares a real sound's block count with the length
 * ffprobe reports.
 */
#include "player/playback/sources/wav_file.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "tests/playback/test_support.h"

namespace korvo::playback {
namespace {

// Each channel spends 7 header bytes that already carry two samples, and every later byte holds
// two more: (256 - 7) * 2 + 2 = 500 for mono. In stereo 512 - 14 = 498 bytes give 498 samples per
// channel, plus 2. A block with nothing past its header counts as 0.
TEST(AdpcmBlockTest, SamplesPerBlockFollowBlockSizeAndChannels) {
    EXPECT_EQ(AdpcmSamplesPerBlock(256, 1), 500u);
    EXPECT_EQ(AdpcmSamplesPerBlock(512, 1), 1012u);
    EXPECT_EQ(AdpcmSamplesPerBlock(512, 2), 500u);
    EXPECT_EQ(AdpcmSamplesPerBlock(7, 1), 0u);
    EXPECT_EQ(AdpcmSamplesPerBlock(256, 0), 0u);
}

void Put16(std::string& s, std::uint16_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
}
void Put32(std::string& s, std::uint32_t v) {
    Put16(s, static_cast<std::uint16_t>(v & 0xFFFF));
    Put16(s, static_cast<std::uint16_t>(v >> 16));
}

// RIFF WAVE with an MS ADPCM fmt chunk, an odd-sized chunk before the data
// (padded), and `dataBytes` of data of which only `present` are in the file.
std::string AdpcmWav(std::uint32_t dataBytes, std::uint32_t present) {
    std::string s = "RIFF";
    // The RIFF size stays 0, so these tests pass only while the reader does not depend on it.
    Put32(s, 0);
    s += "WAVEfmt ";
    // The 20 bytes are the 16 common ones, a 2-byte extension size and the samples per block. The
    // byte rate fits them: 8000 * 256 / 500 = 4096.
    Put32(s, 20);
    Put16(s, 2);
    Put16(s, 1);
    Put32(s, 8000);
    Put32(s, 4096);
    Put16(s, 256);
    Put16(s, 4);
    Put16(s, 2);
    Put16(s, 500);
    s += "odd ";
    Put32(s, 3);
    // The pad byte is not part of the chunk's size of 3; a reader that skips only 3 bytes misses
    // the data chunk.
    s += std::string("abc") + '\0';
    s += "data";
    Put32(s, dataBytes);
    s += std::string(present, '\x11');
    return s;
}

class WavLayoutTest : public testing::Test {
  protected:
    std::string Write(const std::string& bytes) {
        const std::string path = mDir.filePath("t.wav").toStdString();
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    QTemporaryDir mDir;
};

TEST_F(WavLayoutTest, FindsFormatAndDataPastOtherChunks) {
    WavLayout layout;
    ASSERT_TRUE(ReadWavLayout(Write(AdpcmWav(1024, 1024)), layout));
    EXPECT_EQ(layout.formatTag, kWaveFormatMsAdpcm);
    EXPECT_EQ(layout.channels, 1);
    EXPECT_EQ(layout.sampleRate, 8000u);
    EXPECT_EQ(layout.blockAlign, 256);
    // RIFF header 12, fmt 8 + 20, odd chunk 8 + 3 + 1 pad, data header 8: the samples start at 60.
    EXPECT_EQ(layout.dataOffset, 12u + 28u + 12u + 8u);
    EXPECT_EQ(layout.dataSize, 1024u);
    EXPECT_EQ(AdpcmBlockCount(layout), 4u);
    EXPECT_TRUE(IsPlayableAdpcm(layout));
}

TEST_F(WavLayoutTest, DataCutShortCountsOnlyWholeBlocksPresent) {
    WavLayout layout;
    ASSERT_TRUE(ReadWavLayout(Write(AdpcmWav(100000, 700)), layout));
    // The size is cut to the 700 bytes present, and 700 / 256 leaves 2 whole blocks with 188 bytes
    // over.
    EXPECT_EQ(layout.dataSize, 700u);
    EXPECT_EQ(AdpcmBlockCount(layout), 2u);
}

TEST_F(WavLayoutTest, RefusesFilesThatAreNotWave) {
    const std::string good = AdpcmWav(512, 512);
    const std::vector<std::string> broken = {
        "",
        good.substr(0, 11),
        "RIFX" + good.substr(4),
        good.substr(0, 12) + "data" + good.substr(16, 4),  // data before fmt
        good.substr(0, 24),                                // fmt cut short
        good.substr(0, 52),                                // no data chunk
    };
    for (const std::string& bytes : broken) {
        WavLayout layout;
        EXPECT_FALSE(ReadWavLayout(Write(bytes), layout)) << bytes.size() << " bytes";
    }
    WavLayout layout;
    EXPECT_FALSE(ReadWavLayout(mDir.filePath("missing.wav").toStdString(), layout));
}

// One block lasts 500 / 8000 = 0.0625 s, so the tolerance of 0.07 s allows a difference of about
// one block.
TEST_F(WavLayoutTest, ReadsTheTestSound) {
    WavLayout layout;
    ASSERT_TRUE(ReadWavLayout(test::Media("long/Audio1.wav"), layout));
    EXPECT_TRUE(IsPlayableAdpcm(layout));
    // Blocks of 500 samples at 8 kHz make up what ffmpeg measures.
    EXPECT_NEAR(AdpcmBlockCount(layout) * 500 / 8000.0,
                test::ProbeDuration(test::Media("long/Audio1.wav")), 0.07);
}

}  // namespace
}  // namespace korvo::playback
