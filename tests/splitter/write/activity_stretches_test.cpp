// The rule that finds stretches of activity in a channel's figures: a table
// of channels made second by second (pictures, key pictures and their
// sizes) and the stretches each must give.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "splitter/read/kvx_result.h"
#include "splitter/write/kvx_activity_stretches.h"

namespace {

// One channel's figures, built a run of seconds at a time.
class Channel {
  public:
    // `count` seconds of 25 pictures, `keys` of them key pictures of
    // `keySize` bytes, the others predicted ones of `size` bytes.
    Channel& Seconds(int count, uint32_t size, uint32_t keys = 1, uint64_t keySize = 6000) {
        for (int i = 0; i < count; ++i) Second(size, keys, keySize);
        return *this;
    }
    Channel& Second(uint32_t size, uint32_t keys = 1, uint64_t keySize = 6000,
                    uint32_t pictures = 25) {
        m_bytes.push_back(keys * keySize + (pictures - keys) * uint64_t{size});
        m_pictures.push_back(pictures);
        m_keyBytes.push_back(keys * keySize);
        m_keyPictures.push_back(keys);
        return *this;
    }
    kvx_channel_activity Figures() const {
        return {static_cast<uint32_t>(m_bytes.size()),
                m_bytes.data(),
                m_pictures.data(),
                m_keyBytes.data(),
                m_keyPictures.data(),
                0};
    }
    uint64_t Bytes(uint32_t second) const { return m_bytes[second]; }

  private:
    std::vector<uint64_t> m_bytes;
    std::vector<uint32_t> m_pictures;
    std::vector<uint64_t> m_keyBytes;
    std::vector<uint32_t> m_keyPictures;
};

// Predicted picture sizes that wander around `mean` by up to `swing`,
// the same each run.
Channel& Wandering(Channel& c, int count, uint32_t mean, uint32_t swing) {
    uint32_t x = 12345;
    for (int i = 0; i < count; ++i) {
        x = x * 1103515245u + 12345u;
        const int32_t offset = static_cast<int32_t>((x >> 16) % (2 * swing + 1)) - int32_t(swing);
        c.Second(static_cast<uint32_t>(static_cast<int32_t>(mean) + offset));
    }
    return c;
}

std::string Spans(const std::vector<kvx_activity_stretch>& stretches) {
    std::string text;
    for (const kvx_activity_stretch& s : stretches)
        text += std::to_string(s.first_second) + "-" + std::to_string(s.end_second) + " ";
    return text;
}

std::vector<kvx_activity_stretch> Find(const Channel& c) {
    const kvx_channel_activity figures = c.Figures();
    std::vector<kvx_activity_stretch> out{{9, 9, 9}};  // emptied by the call
    EXPECT_EQ(kvx_find_activity_stretches(&figures, &out), KVX_SUCCESS);
    return out;
}

struct Case {
    const char* name;
    Channel channel;
    const char* spans;  // first-end of each stretch, in seconds of play time
};

std::vector<Case> Cases() {
    Channel noisyBurst;
    Wandering(noisyBurst, 12, 300, 40).Seconds(2, 900);
    Wandering(noisyBurst, 12, 300, 40);
    Channel keyOnlyStart;
    keyOnlyStart.Second(0, 1, 6000, 1).Seconds(10, 46).Seconds(1, 700).Seconds(8, 46);
    Channel keySwing;  // a key picture every 0.4 s: 3, 2, 3, 2 ... per second
    for (int i = 0; i < 20; ++i) keySwing.Second(46, i % 2 == 0 ? 3 : 2);
    Channel intraOnly;  // every picture a key picture
    intraOnly.Seconds(8, 0, 25, 5000).Seconds(2, 0, 25, 11000).Seconds(8, 0, 25, 5000);
    Channel noisy;
    Wandering(noisy, 30, 300, 40);
    Channel tinyQuiet;  // predicted pictures of a few bytes: twice that is still noise
    tinyQuiet.Seconds(6, 10).Seconds(1, 30).Seconds(6, 10).Seconds(1, 60).Seconds(6, 10);
    return {
        {"quiet channel with a burst", Channel().Seconds(8, 46).Seconds(2, 800).Seconds(10, 46),
         "8-10 "},
        {"noisy channel with a burst", noisyBurst, "12-14 "},
        {"noisy channel alone", noisy, ""},
        {"all quiet", Channel().Seconds(20, 46), ""},
        {"all busy", Channel().Seconds(20, 800), ""},
        {"busy less than half the time", Channel().Seconds(5, 46).Seconds(7, 900).Seconds(8, 46),
         "5-12 "},
        {"gaps of two seconds joined",
         Channel()
             .Seconds(5, 46)
             .Seconds(1, 800)
             .Seconds(2, 46)
             .Seconds(1, 800)
             .Seconds(1, 46)
             .Seconds(1, 800)
             .Seconds(10, 46),
         "5-11 "},
        {"gap of three seconds apart",
         Channel().Seconds(5, 46).Seconds(1, 800).Seconds(3, 46).Seconds(1, 800).Seconds(10, 46),
         "5-6 9-10 "},
        {"burst at the very start and end",
         Channel().Seconds(1, 800).Seconds(15, 46).Seconds(1, 800), "0-1 16-17 "},
        {"first second holds its key picture alone", keyOnlyStart, "11-12 "},
        {"key pictures swing the bytes per second", keySwing, ""},
        {"key pictures only", intraOnly, "8-10 "},
        {"tiny quiet pictures", tinyQuiet, "13-14 "},
        {"too few seconds to tell", Channel().Seconds(2, 46).Seconds(1, 900), ""},
    };
}

TEST(ActivityStretches, TableOfChannels) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Spans(Find(c.channel)), c.spans);
    }
}

// The peak is the largest bytes of one second inside the stretch, a quiet
// second joined into it included in the search.
TEST(ActivityStretches, PeakIsTheBusiestSecondInside) {
    Channel c;
    c.Seconds(6, 46).Second(500).Second(46).Second(1200).Seconds(8, 46);
    const std::vector<kvx_activity_stretch> found = Find(c);
    ASSERT_EQ(Spans(found), "6-9 ");
    EXPECT_EQ(found[0].peak_bytes, c.Bytes(8));
}

TEST(ActivityStretches, EmptyAndMissingFigures) {
    std::vector<kvx_activity_stretch> out{{1, 2, 3}};
    const kvx_channel_activity none{};
    EXPECT_EQ(kvx_find_activity_stretches(&none, &out), KVX_SUCCESS);
    EXPECT_TRUE(out.empty());
    const kvx_channel_activity noArrays{5, nullptr, nullptr, nullptr, nullptr, 0};
    EXPECT_EQ(kvx_find_activity_stretches(&noArrays, &out), KVX_ERROR_INVALID_VALUE);
    EXPECT_EQ(kvx_find_activity_stretches(nullptr, &out), KVX_ERROR_INVALID_VALUE);
    EXPECT_EQ(kvx_find_activity_stretches(&none, nullptr), KVX_ERROR_INVALID_VALUE);
}

// Figures without the key picture arrays (all pictures counted alike).
TEST(ActivityStretches, FiguresWithoutKeyArrays) {
    Channel c;
    c.Seconds(8, 46).Seconds(2, 800).Seconds(8, 46);
    kvx_channel_activity figures = c.Figures();
    figures.key_bytes = nullptr;
    figures.key_pictures = nullptr;
    std::vector<kvx_activity_stretch> out;
    ASSERT_EQ(kvx_find_activity_stretches(&figures, &out), KVX_SUCCESS);
    EXPECT_EQ(Spans(out), "8-10 ");
}

}  // namespace
