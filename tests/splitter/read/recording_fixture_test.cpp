// Recordings made by the recorder simulator, read back and compared with the
// simulator's manifest: the header facts, and every media object reassembled
// from the packets (size, time, key flag, MD5 of its bytes).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "md5.h"
#include "test_support.h"

namespace kvx_test {
namespace {

// What the manifest says about one recording. Both break fields stay "none" when it has no break
// line.
struct Expected {
    std::map<std::string, std::string> header;
    std::string break_expect = "none", break_stage = "none";
    struct Object {
        int stream;
        int key;
        uint32_t time_ms;
        uint32_t size;
        std::string md5;  // empty for sound
    };
    std::vector<Object> objects;  // per stream in file order
};

// An empty result means the variable is unset, and the tests then skip instead of failing.
std::string FixtureDir() {
    const char* dir = std::getenv("KORVO_FIXTURE_DIR");
    return dir ? dir : "";
}

// The manifest, flattened by manifest_lines.py.
Expected LoadManifest(const std::string& recording) {
    // Each output line starts with its kind, followed by fields split at white space; unknown
    // kinds are ignored. A failed command leaves the header map empty, which the manifest test
    // asserts against.
    Expected e;
    std::string cmd =
        std::string(KVX_TEST_PYTHON) + " " + KVX_TEST_MANIFEST_LINES + " '" + recording + ".json'";
    FILE* pipe = popen(cmd.c_str(), "r");
    if (pipe == nullptr) return e;
    // A line must fit in 511 characters, or fgets returns it in pieces and the rest is read as a
    // line of its own.
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        std::istringstream in(line);
        std::string kind;
        in >> kind;
        if (kind == "header") {
            std::string name, value;
            in >> name >> value;
            e.header[name] = value;
        } else if (kind == "break") {
            in >> e.break_expect >> e.break_stage;
        } else if (kind == "frame") {
            Expected::Object o{};
            in >> o.stream >> o.key >> o.time_ms >> o.size >> o.md5;
            e.objects.push_back(o);
        } else if (kind == "sound") {
            // Sound lines carry just time and size. Stream is fixed at 1, and key -1 with an empty
            // MD5 makes the comparison skip those two checks.
            Expected::Object o{1, -1, 0, 0, ""};
            in >> o.time_ms >> o.size;
            e.objects.push_back(o);
        }
    }
    pclose(pipe);
    return e;
}

struct MediaObject {
    int stream;
    int key;
    uint32_t time_ms;
    Bytes data;
};

// rc keeps the result that ended the reading: 0 for a normal end, otherwise the reader's code.
struct ReadBack {
    int rc = 0;
    std::vector<MediaObject> objects;
    int offset_mismatches = 0;
};

// Stores the number of bytes gathered so far, low byte first, at 16 to 19, right behind the length
// byte and the 15 header bytes.
void PutCollected(kvx_fragment_state* f, uint32_t collected) {
    for (int i = 0; i < 4; ++i) f->bytes[16 + i] = static_cast<uint8_t>(collected >> (8 * i));
}

// Reads every packet and puts fragmented objects back together, telling the
// reader about a pending continuation the way the splitter does.
ReadBack ReadObjects(kvx_file* file) {
    ReadBack r;
    kvx_packet* packet = kvx_packet_create(file);
    kvx_fragment_state fragment{};
    // These four live outside the packet loop because an object may continue in the next packet.
    // An object still unfinished when reading ends is not added, so it shows up as a count
    // mismatch.
    bool collecting = false;
    MediaObject current{};
    uint32_t size = 0;
    // The reader gets the state left by the previous packet, so fragment must be up to date before
    // each call.
    while ((r.rc = kvx_get_packet(file, packet, collecting, &fragment)) > 0) {
        for (uint16_t i = 0; i < packet->payload_count; ++i) {
            const kvx_payload& p = packet->payloads[i];
            // A payload holding its whole object needs no gathering. The bytes are copied because
            // the same packet is filled again by the next read.
            if (!collecting && p.media_object_size == p.data_length) {
                r.objects.push_back({p.stream_number, p.key_frame, p.presentation_time,
                                     Bytes(p.payload, p.payload + p.data_length)});
                continue;
            }
            if (!collecting) {
                fragment = {};
                // The length of a payload header: 15 bytes, plus 2 for the data length when bit 0
                // marks a packet with multiple payloads. The copy below takes the 15 bytes common
                // to both.
                fragment.bytes[0] = (packet->length_type_flags & 1) ? 17 : 15;
                std::memcpy(fragment.bytes + 1, p.header, 15);
                current = {p.stream_number, p.key_frame, p.presentation_time, {}};
                size = p.media_object_size;
                collecting = true;
            }
            // A fragment should start where the gathered bytes end: after 32000 bytes, the next
            // offset must be 32000. A mismatch is counted and reading goes on, so the test can
            // report it.
            if (p.media_object_offset != current.data.size()) ++r.offset_mismatches;
            current.data.insert(current.data.end(), p.payload, p.payload + p.data_length);
            PutCollected(&fragment, static_cast<uint32_t>(current.data.size()));
            // Checked after the append, so a 50000-byte object sent as 32000 and 18000 is complete
            // at its second fragment.
            if (current.data.size() >= size) {
                r.objects.push_back(current);
                collecting = false;
            }
        }
    }
    kvx_packet_destroy(packet);
    return r;
}

// Writes the numeric parts back in stored byte order before printing, so the 32 digits follow the
// file's bytes and not the numbers' usual notation.
std::string FileIdHex(const kvx_guid& g) {
    Bytes b;
    PutU32(b, g.data1);
    PutU16(b, g.data2);
    PutU16(b, g.data3);
    b.insert(b.end(), g.data4, g.data4 + 8);
    std::string s;
    char hex[3];
    for (uint8_t v : b) {
        std::snprintf(hex, sizeof hex, "%02x", v);
        s += hex;
    }
    return s;
}

class RecordingFixtureTest : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        if (FixtureDir().empty()) GTEST_SKIP() << "KORVO_FIXTURE_DIR is not set";
    }
    // Runs after a skip or a failed assertion too, so it also gets called when no recording was
    // opened.
    void TearDown() override { kvx_release_recording(); }
    std::string Path(const std::string& name) const { return FixtureDir() + "/" + name + ".kvx"; }
};

TEST_P(RecordingFixtureTest, HeaderAndEveryObjectMatchTheManifest) {
    std::string path = Path(GetParam());
    Expected e = LoadManifest(path);
    // Stops here because the lookups below use at(), which throws on a missing name.
    ASSERT_FALSE(e.header.empty()) << "no manifest for " << path;
    ASSERT_EQ(kvx_open_recording(path.c_str()), KVX_SUCCESS);
    const kvx_file& f = *g_current_recording;
    auto num = [&](const char* name) { return std::stoull(e.header.at(name)); };
    EXPECT_EQ(f.header->size, num("header_object_size"));
    EXPECT_EQ(f.data_position, num("data_object_offset"));
    EXPECT_EQ(f.data_packets_count, num("packet_count"));
    EXPECT_EQ(f.packet_size, num("packet_size"));
    EXPECT_EQ(f.play_duration, num("play_duration"));
    EXPECT_EQ(f.send_duration, num("send_duration"));
    EXPECT_EQ(f.preroll, num("preroll_ms"));
    EXPECT_EQ(f.flags, num("flags"));
    EXPECT_EQ(f.max_bitrate, num("max_bitrate"));
    EXPECT_EQ(FileIdHex(f.file_id), e.header.at("file_id"));
    // Only the low four bits of the byte are compared, so a byte of 0x21 would be expected as 1.
    EXPECT_EQ(g_audio_channel_def, static_cast<int>(num("channel_byte") & 0x0F));
    EXPECT_EQ(g_audio_object_offset, num("audio_offset"));
    EXPECT_EQ(g_audio_object_size, num("audio_size"));
    int channels = 0;
    ASSERT_TRUE(kvx_count_channels(&channels));
    // The comparison adds 1 when there is sound: two channels with it, one without.
    EXPECT_EQ(channels, 1 + (num("audio_size") > 0));

    ReadBack got = ReadObjects(g_current_recording);
    EXPECT_EQ(got.rc, 0);
    EXPECT_EQ(got.offset_mismatches, 0);
    EXPECT_EQ(g_current_recording->packets_read, num("packet_count"));
    // Compared stream by stream because the manifest keeps file order within a stream, not across
    // streams.
    for (int stream = 1; stream <= 5; ++stream) {
        SCOPED_TRACE("stream " + std::to_string(stream));
        std::vector<const Expected::Object*> want;
        for (const auto& o : e.objects)
            if (o.stream == stream) want.push_back(&o);
        std::vector<const MediaObject*> have;
        for (const auto& o : got.objects)
            if (o.stream == stream) have.push_back(&o);
        // Has to be fatal, since the loop below indexes both lists with the same i.
        ASSERT_EQ(have.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            SCOPED_TRACE("object " + std::to_string(i));
            EXPECT_EQ(have[i]->data.size(), want[i]->size);
            EXPECT_EQ(have[i]->time_ms, want[i]->time_ms);
            if (want[i]->key >= 0) {
                EXPECT_EQ(have[i]->key, want[i]->key);
            }
            if (!want[i]->md5.empty()) {
                EXPECT_EQ(Md5Hex(have[i]->data.data(), have[i]->data.size()), want[i]->md5);
            }
        }
    }
}

// Each name becomes a test of its own and needs both name.kvx and name.kvx.json in the fixture
// directory.
INSTANTIATE_TEST_SUITE_P(Simulated, RecordingFixtureTest,
                         ::testing::Values("quad_320", "leading_p", "single_payload", "mixed",
                                           "vga_30", "no_sound"));

// Broken variants: the code the simulator expects, from the open or from
// reading the packets (codes of the split itself are not the reader's).
TEST(BrokenRecordingTest, EachGivesItsCode) {
    if (FixtureDir().empty()) GTEST_SKIP() << "KORVO_FIXTURE_DIR is not set";
    int seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(FixtureDir())) {
        std::string name = entry.path().filename().string();
        // rfind with position 0 matches only at the start of the name. The extension test drops
        // the .json manifests lying beside the recordings.
        if (name.rfind("broken_", 0) != 0 || entry.path().extension() != ".kvx") continue;
        SCOPED_TRACE(name);
        ++seen;
        std::string path = entry.path().string();
        Expected e = LoadManifest(path);
        int expect = e.break_expect == "none" ? 0 : std::stoi(e.break_expect);
        MessageRecorder boxes;
        int rc = kvx_open_recording(path.c_str());
        if (e.break_stage == "open") {
            // A failed open must also leave no current recording, so there is nothing to release
            // before the next file.
            EXPECT_EQ(rc, expect) << kvx_result_name(rc);
            EXPECT_EQ(g_current_recording, nullptr);
            continue;
        }
        ASSERT_EQ(rc, KVX_SUCCESS) << kvx_result_name(rc);
        // These four codes can come from reading packets. With any other expected code the packets
        // must read through to a normal end with 0.
        bool reader_code = expect == KVX_ERROR_INVALID_LENGTH ||
                           expect == KVX_ERROR_INVALID_VALUE || expect == KVX_ERROR_EOF ||
                           expect == KVX_ERROR_READ;
        ReadBack got = ReadObjects(g_current_recording);
        EXPECT_EQ(got.rc, reader_code ? expect : 0) << kvx_result_name(got.rc);
        // There is no TearDown in this plain test, so each opened recording is released before the
        // next one is opened.
        kvx_release_recording();
    }
    // Keeps the test from passing on a directory with few or no broken recordings: at least 11
    // must have been tried.
    EXPECT_GT(seen, 10);
}

TEST(BrokenRecordingTest, InvalidChannelByteWarnsOnce) {
    if (FixtureDir().empty()) GTEST_SKIP() << "KORVO_FIXTURE_DIR is not set";
    MessageRecorder boxes;
    // Output printed during the open is captured and dropped, to keep it out of the test log.
    testing::internal::CaptureStdout();
    int rc = kvx_open_recording((FixtureDir() + "/bad_channel_byte.kvx").c_str());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(rc, KVX_ERROR_FAIL_OPEN_FILE);
    // The channel value stays readable after the failed open.
    EXPECT_EQ(g_audio_channel_def, 5);
    EXPECT_EQ(boxes.shown.size(), 1u);
}

}  // namespace
}  // namespace kvx_test
