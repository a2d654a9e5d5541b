// What a split does besides writing channels: progress and cancel, refused
// paths, output files that cannot be made, the recording released whatever
// happens, and the codes of recordings that break while being split.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "split_test_support.h"

namespace kvx_split_test {
namespace {

using kvx_test::MultiPayloadPacket;
using kvx_test::Payload;
using kvx_test::RecordingBuilder;
using kvx_test::TempDir;

// Channels 1 and 2, eight packets.
RecordingBuilder EightPackets() {
    RecordingBuilder b;
    for (uint8_t i = 0; i < 8; ++i) {
        b.packets.push_back(MultiPayloadPacket({Payload{.stream = 2,
                                                        .key = i == 0,
                                                        .object_number = i,
                                                        .pts = 40u * i,
                                                        .data = Bytes(3000, i)},
                                                Payload{.stream = 3,
                                                        .key = i == 0,
                                                        .object_number = i,
                                                        .pts = 40u * i,
                                                        .data = Bytes(2000, i)}}));
    }
    return b;
}

size_t FilesIn(const std::string& folder) {
    size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        n += entry.is_regular_file();
    return n;
}

struct Progress {
    std::vector<std::pair<uint64_t, uint64_t>> calls;
    uint64_t stop_at = 0;
    static int Call(uint64_t done, uint64_t total, void* user) {
        auto* p = static_cast<Progress*>(user);
        p->calls.push_back({done, total});
        return p->stop_at != 0 && done >= p->stop_at;
    }
};

class SplitControl : public ::testing::Test {
  protected:
    void TearDown() override { kvx_set_progress_callback(nullptr, nullptr); }
    TempDir dir_, out_;
};

TEST_F(SplitControl, ProgressCountsEveryPacket) {
    Progress progress;
    kvx_set_progress_callback(Progress::Call, &progress);
    ASSERT_EQ(Split(EightPackets().Write(dir_.path()), out_.path()), KVX_SUCCESS);
    ASSERT_EQ(progress.calls.size(), 8u);
    for (uint64_t i = 0; i < 8; ++i)
        EXPECT_EQ(progress.calls[i], std::make_pair(i + 1, uint64_t{8}));
    EXPECT_EQ(FilesIn(out_.path()), 5u);
}

TEST_F(SplitControl, CancelLeavesNothingBehind) {
    for (bool av_sync : {false, true}) {
        SCOPED_TRACE(av_sync);
        Progress progress;
        progress.stop_at = 3;
        kvx_set_progress_callback(Progress::Call, &progress);
        EXPECT_EQ(Split(EightPackets().Write(dir_.path()), out_.path(), av_sync),
                  KVX_ERROR_CANCELLED);
        EXPECT_EQ(progress.calls.size(), 3u);
        EXPECT_EQ(FilesIn(out_.path()), 0u);
        EXPECT_EQ(g_current_recording, nullptr);
    }
    EXPECT_STREQ(kvx_result_name(KVX_ERROR_CANCELLED), "KVX_ERROR_CANCELLED");
}

TEST_F(SplitControl, PathThatDoesNotFitIsRefused) {
    const std::string path = EightPackets().Write(dir_.path());
    std::string folder = out_.path() + "/";
    folder.append(259 - folder.size() - std::string("/Video1.kvx").size(), 'd');
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    EXPECT_EQ(Split(path, folder), KVX_SUCCESS);  // 259 characters and the terminator fit

    std::string longer = folder + "x";
    ASSERT_TRUE(std::filesystem::create_directory(longer));
    EXPECT_EQ(Split(path, longer), KVX_ERROR_PATH_TOO_LONG);
    EXPECT_EQ(FilesIn(longer), 0u);
    EXPECT_EQ(g_current_recording, nullptr);
}

// A channel file that cannot be made: 0 in the normal mode, -9000 in the
// AV-sync mode. A WAV file that cannot be made only loses the sound.
TEST_F(SplitControl, OutputFilesThatCannotBeMade) {
    const std::string path = EightPackets().Write(dir_.path(), "cam.kvx");
    struct Case {
        const char* blocker;
        bool av_sync;
        int result;
    } cases[] = {{"Video2.kvx", false, KVX_FAILURE},
                 {"cam_Video3.asf", true, KVX_ERROR_FAIL_OPEN_FILE},
                 {"Audio1.wav", false, KVX_SUCCESS}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blocker);
        TempDir out;
        ASSERT_TRUE(std::filesystem::create_directory(out.path() + "/" + c.blocker));
        EXPECT_EQ(Split(path, out.path(), c.av_sync), c.result);
        EXPECT_EQ(g_current_recording, nullptr);
    }
}

// The check is the split with writing off: the same code and the same
// counts, and no file anywhere.
TEST_F(SplitControl, CheckAnswersAsTheSplitWithoutWriting) {
    // Packet 5's frame of channel 1 goes out before its stream 6 payload is met.
    RecordingBuilder later_stream_6 = EightPackets();
    later_stream_6.packets[5] = MultiPayloadPacket(
        {Payload{.stream = 2, .object_number = 5, .pts = 200, .data = Bytes(3000, 5)},
         Payload{.stream = 6, .object_number = 5, .pts = 200, .data = Bytes(2000, 5)}});
    RecordingBuilder no_key = EightPackets();
    no_key.packets[0] =
        MultiPayloadPacket({Payload{.stream = 2, .object_number = 0, .data = Bytes(3000, 0)},
                            Payload{.stream = 3, .object_number = 0, .data = Bytes(2000, 0)}});
    struct Case {
        const char* name;
        RecordingBuilder recording;
        int result;
        uint64_t pictures[3];  // slots 0..2
    } cases[] = {{"intact", EightPackets(), KVX_SUCCESS, {0, 8, 8}},
                 {"stream 6 later", later_stream_6, KVX_ERROR_INVALID_STREAM_NUMBER, {0, 6, 5}},
                 {"no key frame", no_key, KVX_SUCCESS, {0, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.recording.Write(dir_.path());
        ASSERT_EQ(kvx_open_recording(path.c_str()), KVX_SUCCESS);
        EXPECT_EQ(kvx_check_streams(g_current_recording), c.result);
        kvx_release_recording();
        const kvx_split_stats checked = *kvx_last_split_stats();
        EXPECT_EQ(FilesIn(dir_.path()), 1u);  // the recording alone
        for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(checked.pictures[slot], c.pictures[slot]);
        EXPECT_STREQ(checked.channel_path[1], "");

        TempDir out;
        EXPECT_EQ(Split(path, out.path()), c.result);
        const kvx_split_stats* split = kvx_last_split_stats();
        EXPECT_EQ(split->packets, checked.packets);
        for (int slot = 0; slot < 5; ++slot)
            EXPECT_EQ(split->pictures[slot], checked.pictures[slot]);
        EXPECT_EQ(split->streams[6].payloads, checked.streams[6].payloads);
        EXPECT_EQ(std::string(split->channel_path[1]), out.path() + "/Video1.kvx");
    }
}

TEST_F(SplitControl, NoRecordingOpen) {
    EXPECT_EQ(kvx_split_recording(out_.path().c_str(), 0), KVX_ERROR_INTERNAL);
}

// The player lets go of a recording it will not split; a second release,
// or one with nothing open, must do no harm (LeakSanitizer and the double
// close are what this watches).
TEST_F(SplitControl, ReleasedRecordingIsNotSplit) {
    ASSERT_EQ(kvx_open_recording(EightPackets().Write(dir_.path()).c_str()), KVX_SUCCESS);
    ASSERT_NE(g_current_recording, nullptr);
    kvx_release_recording();
    EXPECT_EQ(g_current_recording, nullptr);
    int count = 7;
    EXPECT_FALSE(kvx_count_channels(&count));
    EXPECT_EQ(count, 0);
    kvx_release_recording();
    EXPECT_EQ(g_current_recording, nullptr);
    EXPECT_EQ(kvx_split_recording(out_.path().c_str(), 0), KVX_ERROR_INTERNAL);
    EXPECT_EQ(FilesIn(out_.path()), 0u);
}

}  // namespace
}  // namespace kvx_split_test
