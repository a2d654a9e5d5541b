// Splits of small recordings built byte by byte, read back through the
// reader: how objects are spread over output packets, the VO/VOL header on a
// fragmented key frame, the 63-payload limit, the hand-over after whole sound
// objects, clipped continuations, pictures collected across the split's
// reads and the 650 ms rebase.
#include <gtest/gtest.h>

#include <cstring>

#include "split_test_support.h"
#include "splitter/write/vol_header.h"

namespace kvx_split_test {
namespace {

using kvx_test::MultiPayloadPacket;
using kvx_test::Payload;
using kvx_test::RecordingBuilder;
using kvx_test::SinglePayloadPacket;
using kvx_test::TempDir;

constexpr uint32_t P = 32768;

// The 19-byte header the splitter expects at 320 x 240.
Bytes Vol() {
    Bytes v(kvx_write_detail::kVolTemplate, kvx_write_detail::kVolTemplate + 19);
    kvx_write_detail::PatchVolSize(v.data(), 320, 240);
    return v;
}

// Frame bytes that do not begin with the header (unless `with_vol`).
Bytes Frame(size_t size, uint8_t seed, bool with_vol = false) {
    Bytes b(size);
    for (size_t i = 0; i < size; ++i) b[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 8));
    if (with_vol) std::memcpy(b.data(), Vol().data(), std::min<size_t>(19, size));
    return b;
}

Bytes Slice(const Bytes& b, size_t from, size_t n) {
    return Bytes(b.begin() + from, b.begin() + from + n);
}

Bytes Concat(const std::vector<ReadPacket>& packets, uint8_t stream) {
    Bytes out;
    for (const ReadPacket& p : packets)
        for (const ReadPayload& pl : p.payloads)
            if (pl.stream == stream) out.insert(out.end(), pl.data.begin(), pl.data.end());
    return out;
}

class SplitPacking : public ::testing::Test {
  protected:
    int Run(const RecordingBuilder& b, bool av_sync = false) {
        return Split(b.Write(dir_.path()), out_.path(), av_sync);
    }
    std::vector<ReadPacket> Channel(int n) {
        return ReadBack(out_.path() + "/Video" + std::to_string(n) + ".kvx");
    }
    TempDir dir_, out_;
};

// A 40000-byte key frame: without the header it opens with 32740 bytes (room
// 32757 less its payload header); with the header inserted the first fragment
// shrinks by 19 and every fragment names the grown object and shifted offsets.
TEST_F(SplitPacking, LargeKeyFrameSpreadsOverPackets) {
    for (bool with_vol : {true, false}) {
        SCOPED_TRACE(with_vol ? "header present" : "header inserted");
        const Bytes key = Frame(40000, 3, with_vol);
        RecordingBuilder b;
        b.packets = {
            MultiPayloadPacket(
                {Payload{.key = true, .object_size = 40000, .data = Slice(key, 0, 32740)}}),
            MultiPayloadPacket({Payload{.key = true,
                                        .offset = 32740,
                                        .object_size = 40000,
                                        .data = Slice(key, 32740, 7260)},
                                Payload{.object_number = 1, .pts = 40, .data = Frame(100, 9)}})};
        ASSERT_EQ(Run(b), KVX_SUCCESS);
        auto packets = Channel(1);
        ASSERT_EQ(packets.size(), 2u);
        const uint32_t grown = with_vol ? 0 : 19;
        ASSERT_EQ(packets[0].payloads.size(), 1u);
        EXPECT_FALSE(packets[0].multiple);
        EXPECT_EQ(packets[0].payloads[0].data.size(), 32740u);
        EXPECT_EQ(packets[0].payloads[0].object_size, 40000 + grown);
        ASSERT_EQ(packets[1].payloads.size(), 2u);
        EXPECT_EQ(packets[1].payloads[0].offset, 32740u);
        EXPECT_EQ(packets[1].payloads[0].object_size, 40000 + grown);
        Bytes want = with_vol ? Bytes() : Vol();
        want.insert(want.end(), key.begin(), key.end());
        want.insert(want.end(), packets[1].payloads[1].data.begin(),
                    packets[1].payloads[1].data.end());
        EXPECT_EQ(Concat(packets, 2), want);
    }
}

// An object filling a packet exactly is handed over at once; one byte less
// stays open and the next object finds no room but padding.
TEST_F(SplitPacking, ExactFitClosesThePacket) {
    for (uint32_t size : {32740u, 32739u}) {
        SCOPED_TRACE(size);
        RecordingBuilder b;
        b.packets = {
            MultiPayloadPacket({Payload{.key = true, .data = Frame(size, 1, true)}}),
            MultiPayloadPacket({Payload{.object_number = 1, .pts = 40, .data = Frame(100, 2)}})};
        ASSERT_EQ(Run(b), KVX_SUCCESS);
        auto packets = Channel(1);
        ASSERT_EQ(packets.size(), 2u);
        EXPECT_EQ(packets[0].payloads.size(), 1u);
        // Single-payload form: 10 + 15 bytes of headers.
        EXPECT_EQ(packets[0].padding, P - 25 - size);
        ASSERT_EQ(packets[1].payloads.size(), 1u);
        EXPECT_EQ(packets[1].payloads[0].data, Frame(100, 2));
    }
}

TEST_F(SplitPacking, SixtyThreePayloadsFillAPacket) {
    std::vector<Payload> first, second;
    first.push_back(Payload{.key = true, .data = Frame(50, 0, true)});
    for (int i = 1; i < 40; ++i)
        first.push_back(Payload{
            .object_number = static_cast<uint8_t>(i), .pts = 40u * i, .data = Frame(50, i)});
    for (int i = 40; i < 70; ++i)
        second.push_back(Payload{
            .object_number = static_cast<uint8_t>(i), .pts = 40u * i, .data = Frame(50, i)});
    RecordingBuilder b;
    b.packets = {MultiPayloadPacket(first), MultiPayloadPacket(second)};
    ASSERT_EQ(Run(b), KVX_SUCCESS);
    auto packets = Channel(1);
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0].payloads.size(), 63u);
    EXPECT_EQ(packets[1].payloads.size(), 7u);
}

// AV-sync mode: a sound object that arrived whole ends the owner's packet;
// its payload's file offset goes into the header's offset table.
TEST_F(SplitPacking, WholeSoundObjectEndsTheOwnersPacket) {
    Bytes sound = {0xE1, 0x1E};
    Bytes block = Frame(256, 5);
    sound.insert(sound.end(), block.begin(), block.end());
    RecordingBuilder b;
    b.packets = {
        MultiPayloadPacket({Payload{.key = true, .data = Frame(100, 1, true)},
                            Payload{.stream = 1, .key = true, .data = sound},
                            Payload{.object_number = 1, .pts = 40, .data = Frame(100, 2)}})};
    const std::string path = b.Write(dir_.path(), "cam.kvx");
    ASSERT_EQ(Split(path, out_.path(), true), KVX_SUCCESS);
    const std::string owner = out_.path() + "/cam_Video1.asf";
    auto packets = ReadBack(owner);
    ASSERT_EQ(packets.size(), 2u);
    ASSERT_EQ(packets[0].payloads.size(), 2u);
    EXPECT_EQ(packets[0].payloads[1].stream, 1);
    EXPECT_EQ(packets[0].payloads[1].data, block);
    EXPECT_EQ(packets[1].payloads.size(), 1u);

    const Bytes bytes = ReadBytes(owner);
    const size_t h = b.HeaderSize();
    const uint32_t sound_header = static_cast<uint32_t>(h + 50 + 11 + 17 + 100);
    ASSERT_GT(bytes.size(), 665u);
    EXPECT_EQ(bytes[661], sound_header >> 24);
    EXPECT_EQ(bytes[662], (sound_header >> 16) & 0xFF);
    EXPECT_EQ(bytes[663], (sound_header >> 8) & 0xFF);
    EXPECT_EQ(bytes[664], sound_header & 0xFF);
}

// A continuation bringing more than its object needs is clipped only in the
// recording's very last packet, and only in the single-payload form.
TEST_F(SplitPacking, OverlongContinuationClippedOnlyAtTheEnd) {
    const Bytes key = Frame(250, 4, true);
    struct Case {
        const char* name;
        bool single;
        bool more_packets;
        int result;
    } cases[] = {{"last, single", true, false, KVX_SUCCESS},
                 {"last, multiple", false, false, KVX_ERROR_INVALID_MULTIPAYLOAD_SIZE},
                 {"not last", true, true, KVX_ERROR_INVALID_MULTIPAYLOAD_SIZE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir out;
        Payload head{.key = true, .object_size = 200, .data = Slice(key, 0, 100)};
        Payload rest{.key = true, .offset = 100, .object_size = 200, .data = Slice(key, 100, 150)};
        RecordingBuilder b;
        b.packets = {MultiPayloadPacket({head}),
                     c.single ? SinglePayloadPacket(rest) : MultiPayloadPacket({rest})};
        if (c.more_packets)
            b.packets.push_back(
                MultiPayloadPacket({Payload{.object_number = 1, .pts = 40, .data = Frame(10, 1)}}));
        ASSERT_EQ(Split(b.Write(dir_.path()), out.path()), c.result);
        if (c.result == KVX_SUCCESS) {
            EXPECT_EQ(Concat(ReadBack(out.path() + "/Video1.kvx"), 2), Slice(key, 0, 200));
        }
    }
}

// Pictures arriving in fragments over 5, 2 and 3 packets, over 70 packets:
// the one in packets 30 to 34 runs across the place where the split reads
// the next mebibyte (32 packets) of the recording into the buffer that held
// its first fragments. The channel gets every byte in order.
TEST_F(SplitPacking, FragmentsAcrossReadsArriveWhole) {
    constexpr uint32_t kFragment = 32740;  // fills a packet
    const uint32_t spans[] = {5, 2, 3};
    RecordingBuilder b;
    Bytes want;
    uint8_t object = 0;
    for (size_t n = 0; b.packets.size() < 70; ++n, ++object) {
        const uint32_t parts = spans[n % 3];
        const Bytes picture = Frame(size_t{parts} * kFragment, object, n == 0);
        want.insert(want.end(), picture.begin(), picture.end());
        for (uint32_t i = 0; i < parts; ++i) {
            b.packets.push_back(MultiPayloadPacket(
                {Payload{.key = n == 0,
                         .object_number = object,
                         .offset = i * kFragment,
                         .object_size = parts * kFragment,
                         .pts = 40u * object,
                         .data = Slice(picture, size_t{i} * kFragment, kFragment)}}));
        }
    }
    ASSERT_EQ(Run(b), KVX_SUCCESS);
    const Bytes got = Concat(Channel(1), 2);
    ASSERT_EQ(got.size(), want.size());
    EXPECT_TRUE(got == want);
}

// The first packet of a channel starting at 650 ms or later is sent at 650
// ms and every later time moves by the same amount; earlier starts keep
// their times.
TEST_F(SplitPacking, ChannelTimesRebaseTo650) {
    struct Case {
        uint32_t first, second, preroll, send0, send1;
    } cases[] = {
        {1200, 5000, 0, 650, 4450}, {400, 5000, 0, 400, 5000}, {1200, 5000, 3000, 650, 4450}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        TempDir out;
        RecordingBuilder b;
        b.file.preroll = c.preroll;
        b.packets = {MultiPayloadPacket({Payload{
                         .key = true, .pts = c.first + c.preroll, .data = Frame(32740, 1, true)}}),
                     MultiPayloadPacket({Payload{
                         .object_number = 1, .pts = c.second + c.preroll, .data = Frame(100, 2)}})};
        ASSERT_EQ(Split(b.Write(dir_.path()), out.path()), KVX_SUCCESS);
        auto packets = ReadBack(out.path() + "/Video1.kvx");
        ASSERT_EQ(packets.size(), 2u);
        EXPECT_EQ(packets[0].send_time, c.send0);
        EXPECT_EQ(packets[1].send_time, c.send1);
        // The reader takes the preroll off again.
        EXPECT_EQ(packets[0].payloads[0].pts, c.send0);
        EXPECT_EQ(packets[1].payloads[0].pts, c.send1);
    }
}

}  // namespace
}  // namespace kvx_split_test
