// The channel file writers on their own: the bytes of a finished packet,
// the time tables, the simple index, header patches near the header's end,
// the WAV header, the VO/VOL header patch.
#include <gtest/gtest.h>

#include <cstring>

#include "split_test_support.h"
#include "splitter/write/kvx_writers.h"
#include "splitter/write/vol_header.h"

namespace kvx_split_test {
namespace {

using kvx_test::TempDir;

constexpr uint32_t P = 32768;

uint32_t U32(const Bytes& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t{b[at + 3]} << 24);
}
uint16_t U16(const Bytes& b, size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

// An output channel file in a scratch folder, as the split makes them.
class ChannelFile : public ::testing::Test {
  protected:
    void SetUp() override {
        path_ = dir_.path() + "/Video1.kvx";
        file_ = kvx_open_file(path_.c_str(), false);
        ASSERT_NE(file_, nullptr);
        file_->packet_size = P;
        packet_ = kvx_packet_create(file_);
        ASSERT_NE(packet_, nullptr);
    }
    void TearDown() override {
        kvx_packet_destroy(packet_);
        kvx_close(file_);
        kvx_release_times(1);
    }
    // Places a payload of `n` bytes the way the packer does.
    void Place(uint8_t stream, uint32_t pts, uint32_t n, uint8_t fill) {
        if (packet_->used == 0) {
            const uint8_t head[11] = {0x11, 0x5D, 0, 0, 0, 0, 0, 0, 0, 0, 0x81};
            std::memcpy(packet_->data, head, 11);
            packet_->used = 11;
        }
        uint8_t* at = packet_->data + packet_->used;
        at[0] = stream;
        at[6] = 8;
        std::memset(at + 17, fill, n);
        kvx_payload& p = packet_->payloads[packet_->payload_count++];
        p = kvx_payload{};
        p.stream_number = stream;
        p.presentation_time = pts;
        p.media_object_size = n;
        p.data_length = n;
        p.replicated_length = 8;
        p.header = at;
        p.payload = at + 17;
        packet_->used += 17 + n;
    }
    Bytes Written() {
        std::fflush(static_cast<FILE*>(file_->iostream.opaque));
        return ReadBytes(path_);
    }

    TempDir dir_;
    std::string path_;
    kvx_file* file_ = nullptr;
    kvx_packet* packet_ = nullptr;
};

// One payload with the VO/VOL header: 10 + 15 header bytes, the 19 inserted
// bytes, the data, padding 3 more than the multiple-payload form would have;
// payload flags 0x80 | n with several payloads, whatever the packet held.
TEST_F(ChannelFile, PacketForms) {
    uint8_t vol[19];
    std::memcpy(vol, kvx_write_detail::kVolTemplate, 19);
    Place(2, 1000, 100, 0xAB);
    ASSERT_EQ(kvx_finish_packet(1, file_, packet_, false, true, vol), 1);
    kvx_packet_reset(packet_, file_, false);
    Place(2, 1040, 50, 0x01);
    Place(2, 1080, 60, 0x02);
    packet_->data[10] = 0x42;  // a single-payload input packet's stream byte
    ASSERT_EQ(kvx_finish_packet(1, file_, packet_, false, false, vol), 2);

    Bytes out = Written();
    ASSERT_EQ(out.size(), 2 * P);
    EXPECT_EQ(out[0] & 1, 0);
    EXPECT_EQ(U16(out, 2), P - 100 - 17 - 11 - 19 + 3);  // padding
    EXPECT_EQ(U32(out, 4), 650u);                        // rebased send time
    EXPECT_EQ(out[10], 2);                               // the stream byte follows at once
    EXPECT_EQ(U32(out, 10 + 7), 119u);                   // object size with the header
    EXPECT_EQ(U32(out, 10 + 11), 650u);                  // presentation time, rebased
    EXPECT_EQ(0, std::memcmp(out.data() + 25, vol, 19));
    EXPECT_EQ(out[25 + 19], 0xAB);
    EXPECT_EQ(out[25 + 19 + 99], 0xAB);
    EXPECT_EQ(out[25 + 19 + 100], 0);

    EXPECT_EQ(out[P] & 1, 1);
    EXPECT_EQ(out[P + 10], 0x82);
    EXPECT_EQ(U32(out, P + 4), 1040u - 350u);
    EXPECT_EQ(U16(out, P + 8), 40);
    EXPECT_EQ(U16(out, P + 11 + 15), 50);
    ASSERT_EQ(g_time_count[1], 2u);
    EXPECT_DOUBLE_EQ(g_send_times[1][1], 0.690);
    EXPECT_DOUBLE_EQ(g_durations[1][1], 0.040);
}

TEST(TimeTables, GrowWithoutLosingEntries) {
    constexpr int kEntries = 200000;
    for (int i = 0; i < kEntries; ++i) ASSERT_EQ(kvx_append_time(3, i / 1000.0, 0.04), KVX_SUCCESS);
    ASSERT_EQ(g_time_count[3], static_cast<uint32_t>(kEntries));
    EXPECT_DOUBLE_EQ(g_send_times[3][0], 0.0);
    EXPECT_DOUBLE_EQ(g_send_times[3][kEntries - 1], (kEntries - 1) / 1000.0);
    kvx_release_times(3);
    EXPECT_EQ(g_send_times[3], nullptr);
}

kvx_file IndexFile(uint64_t play_duration, uint64_t packets) {
    kvx_file f{};
    f.play_duration = play_duration;
    f.data_packets_count = packets;
    return f;
}

// 9.5 s of play: 10 one-second entries, each naming the packet that covers
// its second; an index over no packets or no time reads no table.
TEST(SimpleIndex, EntriesAndBytes) {
    const double send[] = {0.0, 2.5, 4.9, 7.5};
    const double dur[] = {2.4, 2.4, 2.5, 2.0};
    kvx_file f = IndexFile(95000000, 4);
    kvx_index* index = kvx_build_index(&f, dur, send, 4);
    ASSERT_NE(index, nullptr);
    ASSERT_EQ(index->entries_count, 10u);
    const uint32_t want[10] = {0, 0, 0, 1, 1, 2, 2, 2, 3, 3};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(index->entries[i].packet_number, want[i]) << i;
    size_t size = 0;
    uint8_t* bytes = kvx_serialize_index(index, false, &size);
    ASSERT_EQ(size, 56u + 60u);
    Bytes b(bytes, bytes + size);
    EXPECT_EQ(b[0], 0x90);
    EXPECT_EQ(U32(b, 16), 116u);
    EXPECT_EQ(b[24], 0x68);            // File ID
    EXPECT_EQ(U32(b, 40), 10000000u);  // one second
    EXPECT_EQ(U32(b, 48), 2u);
    EXPECT_EQ(U32(b, 52), 10u);
    EXPECT_EQ(U32(b, 56 + 6 * 8), 3u);
    std::free(bytes);
    kvx_index_free(index);

    for (kvx_file empty : {IndexFile(0, 4), IndexFile(95000000, 0)}) {
        kvx_index* none = kvx_build_index(&empty, nullptr, nullptr, 0);
        ASSERT_NE(none, nullptr);
        for (uint32_t i = 0; i < none->entries_count; ++i)
            EXPECT_EQ(none->entries[i].packet_count, 0);
        kvx_index_free(none);
    }
    uint8_t guid[16];
    kvx_put_guid(guid, 1, true);
    EXPECT_EQ(guid[0], 0x91);
}

// A header shorter than the fixed positions keeps them out; the bytes it
// has are still the rewritten ones.
TEST(HeaderRewrite, ShortHeaderSkipsPositionsBeyondIt) {
    TempDir dir;
    const std::string path = dir.path() + "/Video2.kvx";
    for (uint64_t h : {160u, 300u, 400u}) {
        SCOPED_TRACE(h);
        kvx_file* f = kvx_open_file(path.c_str(), false);
        ASSERT_NE(f, nullptr);
        f->position = h;
        f->file_size = h + P;
        f->data_packets_count = 1;
        f->send_duration = 2000;
        Bytes copy(h, 0xEE);
        std::memset(copy.data() + 16, 0, 12);
        copy[16] = static_cast<uint8_t>(h - 50);
        copy[17] = static_cast<uint8_t>((h - 50) >> 8);
        const uint64_t saved_r = g_audio_object_size, saved_w = g_audio_object_offset;
        g_audio_object_size = 0;
        g_audio_object_offset = 0;
        kvx_rewrite_header(2, f, copy.data(), true);
        g_audio_object_size = saved_r;
        g_audio_object_offset = saved_w;
        kvx_close(f);
        Bytes out = ReadBytes(path);
        ASSERT_EQ(out.size(), h);
        EXPECT_EQ(U32(out, 86), 1u);
        EXPECT_EQ(U32(out, 102), 20000000u);
        if (h >= 256) {
            EXPECT_EQ(U32(out, 252), 3u);
        }
        EXPECT_EQ(U32(out, h - 50 + 16), static_cast<uint32_t>(50 + P));
    }
}

TEST(WavHeader, EmptySoundCompletes) {
    TempDir dir;
    const std::string path = dir.path() + "/Audio1.wav";
    kvx_file* wav = kvx_open_file(path.c_str(), false);
    ASSERT_NE(wav, nullptr);
    uint8_t header[90];
    kvx_fill_wav_header(header, nullptr);
    wav->send_duration = 0;
    kvx_rewrite_header(0, wav, header, false);
    kvx_close(wav);
    Bytes out = ReadBytes(path);
    ASSERT_EQ(out.size(), 90u);
    EXPECT_EQ(0, std::memcmp(out.data(), "RIFF", 4));
    EXPECT_EQ(U32(out, 4), 82u);
    EXPECT_EQ(U32(out, 28), 0u);
    EXPECT_EQ(U32(out, 78), 0u);
    EXPECT_EQ(U32(out, 86), 0u);
    EXPECT_EQ(U16(out, 20), 2);
    EXPECT_EQ(U16(out, 34), 4);
}

// Width and height replace their 13-bit fields and nothing else.
TEST(VolHeader, SizePatch) {
    struct Case {
        uint32_t w, h;
        uint8_t index;
    } cases[] = {{640, 480, 5}, {320, 240, 2}, {720, 576, 2}, {1600, 1200, 8}, {160, 128, 0}};
    for (const Case& c : cases) {
        uint8_t v[19];
        std::memcpy(v, kvx_write_detail::kVolTemplate, 19);
        kvx_write_detail::PatchVolSize(v, c.w, c.h);
        const uint32_t width = ((v[13] & 0x0F) << 9) | (v[14] << 1) | (v[15] >> 7);
        const uint32_t height = ((v[15] & 0x3F) << 7) | (v[16] >> 1);
        EXPECT_EQ(width, c.w);
        EXPECT_EQ(height, c.h);
        EXPECT_EQ(v[15] & 0x40, 0x40);
        EXPECT_EQ(v[16] & 1, 1);
        EXPECT_EQ(v[13] & 0xF0, 0x50);
        EXPECT_EQ(0, std::memcmp(v, kvx_write_detail::kVolTemplate, 13));
        EXPECT_EQ(0, std::memcmp(v + 17, kvx_write_detail::kVolTemplate + 17, 2));
        EXPECT_EQ(kvx_write_detail::ResolutionIndex(c.w, c.h), c.index);
    }
    uint8_t v[19];
    std::memcpy(v, kvx_write_detail::kVolTemplate, 19);
    kvx_write_detail::PatchVolSize(v, 640, 480);
    EXPECT_EQ(0, std::memcmp(v, kvx_write_detail::kVolTemplate, 19));
}

}  // namespace
}  // namespace kvx_split_test
