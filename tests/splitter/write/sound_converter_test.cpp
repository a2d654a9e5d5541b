// The sound stream's E1 1E-marked blocks turned into plain blocks, however
// the recorder cut the stream into objects.
#include "splitter/write/sound_converter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using kvx_write_detail::SoundConverter;

constexpr uint32_t kBlock = 8;

Bytes Block(uint8_t k) {
    Bytes b(kBlock);
    for (uint32_t i = 0; i < kBlock; ++i) b[i] = static_cast<uint8_t>(k * 16 + i);
    return b;
}

// The marked stream of blocks 0..n-1, and the plain blocks it stands for.
Bytes Marked(int n) {
    Bytes out;
    for (int k = 0; k < n; ++k) {
        out.push_back(0xE1);
        out.push_back(0x1E);
        Bytes b = Block(static_cast<uint8_t>(k));
        out.insert(out.end(), b.begin(), b.end());
    }
    return out;
}

Bytes Plain(int from, int to) {
    Bytes out;
    for (int k = from; k < to; ++k) {
        Bytes b = Block(static_cast<uint8_t>(k));
        out.insert(out.end(), b.begin(), b.end());
    }
    return out;
}

// Converts `stream` cut at `cuts`; returns what came out of each object.
std::vector<Bytes> Convert(SoundConverter& c, const Bytes& stream, std::vector<size_t> cuts,
                           uint8_t* started) {
    cuts.push_back(stream.size());
    std::vector<Bytes> out;
    size_t from = 0;
    for (size_t to : cuts) {
        Bytes obj(stream.begin() + from, stream.begin() + to);
        Bytes result(c.OutputRoom(static_cast<uint32_t>(obj.size())));
        uint32_t n =
            c.Convert(obj.data(), static_cast<uint32_t>(obj.size()), result.data(), started);
        result.resize(n);
        out.push_back(result);
        from = to;
    }
    return out;
}

Bytes Join(const std::vector<Bytes>& parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(SoundConverter, TwoMarkedBlocksOf256BecomeTheir512Bytes) {
    SoundConverter c(256);
    Bytes stream;
    for (int k = 0; k < 2; ++k) {
        stream.push_back(0xE1);
        stream.push_back(0x1E);
        stream.insert(stream.end(), 256, static_cast<uint8_t>(k + 1));
    }
    uint8_t started = 0;
    auto out = Convert(c, stream, {}, &started);
    EXPECT_EQ(out[0].size(), 512u);
    EXPECT_EQ(started, 1);
}

// Every way of cutting the stream gives the same whole blocks, each object
// handing out only blocks it completes.
TEST(SoundConverter, CutsAnywhereKeepEveryBlock) {
    const Bytes stream = Marked(6);  // 60 bytes, a period of 10
    struct Case {
        const char* name;
        std::vector<size_t> cuts;
    } cases[] = {
        {"on markers", {10, 30}},
        {"between E1 and 1E", {11, 41}},
        {"inside blocks", {5, 17, 18, 44}},
        {"first object ends mid-block", {7}},
        {"object without a marker inside a block", {3, 6, 25}},
        {"one byte at a time", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundConverter conv(kBlock);
        uint8_t started = 0;
        auto out = Convert(conv, stream, c.cuts, &started);
        EXPECT_EQ(Join(out), Plain(0, 6));
        for (const Bytes& part : out) EXPECT_EQ(part.size() % kBlock, 0u);
        EXPECT_EQ(conv.objects_dropped(), 0u);
        EXPECT_EQ(conv.bytes_dropped(), 0u);
    }
}

// Before the first marker nothing is taken: a first object without one is
// dropped and counted, and a stream joining mid-block starts at the next.
TEST(SoundConverter, StartsAtTheFirstMarker) {
    const Bytes stream = Marked(5);
    SoundConverter conv(kBlock);
    uint8_t started = 0;
    const Bytes tail(stream.begin() + 4, stream.end());  // joins inside block 0
    auto out = Convert(conv, tail, {3, 13}, &started);
    EXPECT_TRUE(out[0].empty());
    EXPECT_EQ(conv.objects_dropped(), 1u);
    EXPECT_EQ(Join(out), Plain(1, 5));
}

// E1 1E inside block data is no marker: found at the start it is taken only
// when the next marker stands a period later; later on it is never looked at.
TEST(SoundConverter, MarkerPairsInsideBlocksAreData) {
    Bytes stream = Marked(4);
    stream[2 + 3] = 0xE1;  // block 0, bytes 3 and 4
    stream[2 + 4] = 0x1E;
    stream[12] = 0xE1;  // block 1, bytes 0 and 1
    stream[13] = 0x1E;
    Bytes want = Plain(0, 4);
    want[3] = 0xE1;
    want[4] = 0x1E;
    want[8] = 0xE1;
    want[9] = 0x1E;
    SoundConverter whole(kBlock);
    uint8_t started = 0;
    EXPECT_EQ(Join(Convert(whole, stream, {}, &started)), want);

    // Joining one byte into block 0: the false pair at its bytes 3..4 is
    // skipped, the stream starts at block 1.
    SoundConverter late(kBlock);
    started = 0;
    const Bytes tail(stream.begin() + 3, stream.end());
    EXPECT_EQ(Join(Convert(late, tail, {}, &started)), Bytes(want.begin() + kBlock, want.end()));
}

// A marker missing where the period puts one: every block handed out stays a
// whole block and the stream picks up again at the next marker.
TEST(SoundConverter, LostBytesResynchronise) {
    Bytes stream = Marked(5);
    stream.erase(stream.begin() + 13, stream.begin() + 16);  // 3 bytes of block 1
    SoundConverter conv(kBlock);
    uint8_t started = 0;
    Bytes out = Join(Convert(conv, stream, {20}, &started));
    ASSERT_EQ(out.size(), 4 * kBlock);  // 0, the damaged 1, then 3 and 4
    EXPECT_EQ(Bytes(out.begin(), out.begin() + kBlock), Plain(0, 1));
    EXPECT_EQ(Bytes(out.end() - 2 * kBlock, out.end()), Plain(3, 5));
    EXPECT_GT(conv.bytes_dropped(), 0u);
}

TEST(SoundConverter, NoBlockAlignTakesNothing) {
    SoundConverter conv(0);
    uint8_t started = 0;
    EXPECT_TRUE(Join(Convert(conv, Marked(3), {}, &started)).empty());
    EXPECT_EQ(conv.objects_dropped(), 1u);
}

}  // namespace
