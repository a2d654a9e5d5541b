// A split whose channel files cannot be written whole: a file size limit
// (set in a child process, so the test runner keeps its own), a full disk
// (the channel file is /dev/full) and a read-only folder. The split must
// say so with its code, leave no channel file that could pass for a whole
// one, write nothing beside its folder and leave the recording untouched.
// The same for the cut of a range out of a channel file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "md5.h"
#include "split_test_support.h"
#include "splitter/write/kvx_cut.h"

namespace kvx_split_test {
namespace {

namespace fs = std::filesystem;
using kvx_test::MultiPayloadPacket;
using kvx_test::Payload;
using kvx_test::RecordingBuilder;
using kvx_test::TempDir;

// Two channels and the sound over twelve packets: every channel file gets
// several output packets, so a limit can fall in the header, the packets or
// the index.
RecordingBuilder Recording() {
    RecordingBuilder b;
    for (uint8_t i = 0; i < 12; ++i) {
        Bytes sound = {0xE1, 0x1E};
        sound.resize(258, static_cast<uint8_t>(i));
        b.packets.push_back(MultiPayloadPacket(
            {Payload{.stream = 2, .key = i % 4 == 0, .object_number = i, .pts = 40u * i,
                     .data = Bytes(12000, i)},
             Payload{.stream = 3, .key = i % 4 == 0, .object_number = i, .pts = 40u * i,
                     .data = Bytes(9000, static_cast<uint8_t>(i + 1))},
             Payload{.stream = 1, .key = true, .object_number = i, .pts = 40u * i + 1,
                     .data = sound}}));
    }
    return b;
}

std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string Md5Of(const std::string& path) {
    const Bytes bytes = ReadBytes(path);
    return kvx_test::Md5Hex(bytes.data(), bytes.size());
}

// `work` in a child: `limit` bytes per file (-1: none) and, when
// `as_nobody`, without the rights that let root write anywhere. The
// child's answer is what `work` returned, or 1000 + signal when it died.
int InChild(long long limit, bool as_nobody, const std::function<int()>& work) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipe_fds[0]);
        // Past the limit the kernel sends SIGXFSZ; a writer that ignores it
        // gets EFBIG, which is what the split must handle.
        signal(SIGXFSZ, SIG_IGN);
        if (as_nobody && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        if (limit >= 0) {
            rlimit r{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
            if (setrlimit(RLIMIT_FSIZE, &r) != 0) _exit(4);
        }
        const int rc = work();
        (void)!write(pipe_fds[1], &rc, sizeof rc);
        _exit(0);
    }
    close(pipe_fds[1]);
    int rc = -1;
    const bool got = read(pipe_fds[0], &rc, sizeof rc) == sizeof rc;
    close(pipe_fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) return 1000 + WTERMSIG(status);
    return got ? rc : -1;
}

int SplitInChild(const std::string& input, const std::string& folder, bool av_sync,
                 long long limit, bool as_nobody = false) {
    return InChild(limit, as_nobody, [&] {
        int rc = Split(input, folder, av_sync);
        // No recording may stay current, whatever the split said.
        int channels = 0;
        if (kvx_count_channels(&channels)) rc = 2000;
        return rc;
    });
}

int CutInChild(const std::string& channel, const std::string& output, long long limit,
               bool as_nobody = false) {
    return InChild(limit, as_nobody, [&] {
        return kvx_cut_channel(channel.c_str(), output.c_str(), 100, 400, nullptr, nullptr);
    });
}

class SplitWriteFailures : public ::testing::Test {
  protected:
    void SetUp() override {
        // A child that runs as nobody must reach the recording and the folders.
        fs::permissions(dir_.path(), fs::perms::owner_all | fs::perms::group_exec |
                                         fs::perms::others_exec);
        input_ = Recording().Write(dir_.path(), "cam.kvx");
        fs::permissions(input_, fs::perms::owner_read | fs::perms::owner_write |
                                    fs::perms::group_read | fs::perms::others_read);
        input_md5_ = Md5Of(input_);
    }
    void TearDown() override { EXPECT_EQ(Md5Of(input_), input_md5_) << "the recording changed"; }

    // The largest channel file a whole split of this recording makes.
    uintmax_t LargestChannelFile(bool av_sync) {
        TempDir out;
        EXPECT_EQ(Split(input_, out.path(), av_sync), KVX_SUCCESS);
        uintmax_t largest = 0;
        for (const auto& entry : fs::directory_iterator(out.path()))
            largest = std::max(largest, entry.file_size());
        return largest;
    }

    TempDir dir_;
    std::string input_;
    std::string input_md5_;
};

// A limit anywhere in the largest file fails the split; exactly its size
// does not, so the limit is what the test turns on and off.
TEST_F(SplitWriteFailures, FileSizeLimitFailsTheSplitAndLeavesNoChannelFile) {
    for (const bool av_sync : {false, true}) {
        const uintmax_t whole = LargestChannelFile(av_sync);
        ASSERT_GT(whole, 3u * 32768u);
        struct Case {
            const char* where;
            long long limit;
            int result;
        } cases[] = {
            {"no byte", 0, KVX_ERROR_WRITE},
            {"inside the header", 300, KVX_ERROR_WRITE},
            {"inside the first packet", 20000, KVX_ERROR_WRITE},
            {"in the last packets", static_cast<long long>(whole) - 40000, KVX_ERROR_WRITE},
            {"one byte short", static_cast<long long>(whole) - 1, KVX_ERROR_WRITE},
            {"exactly enough", static_cast<long long>(whole), KVX_SUCCESS},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.where) + (av_sync ? ", AV-sync" : ", normal"));
            TempDir root;
            const std::string folder = root.path() + "/out";
            ASSERT_TRUE(fs::create_directory(folder));
            EXPECT_EQ(SplitInChild(input_, folder, av_sync, c.limit), c.result);
            EXPECT_EQ(Entries(root.path()), std::vector<std::string>{"out"});
            if (c.result == KVX_SUCCESS) {
                EXPECT_EQ(Entries(folder).size(), av_sync ? 4u : 5u);
            } else {
                EXPECT_TRUE(Entries(folder).empty())
                    << "left: " << (Entries(folder).empty() ? "" : Entries(folder)[0]);
            }
        }
    }
}

// Each channel file in turn lands on a full disk.
TEST_F(SplitWriteFailures, FullDiskFailsTheSplitAndLeavesNoChannelFile) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    struct Case {
        const char* file;
        bool av_sync;
    } cases[] = {{"Audio1.wav", false}, {"Video1.kvx", false}, {"Video2.kvx", false},
                 {"Video4.kvx", false}, {"cam_Video1.asf", true}, {"cam_Video2.asf", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TempDir out;
        fs::create_symlink("/dev/full", out.path() + "/" + c.file);
        EXPECT_EQ(SplitInChild(input_, out.path(), c.av_sync, -1), KVX_ERROR_WRITE);
        EXPECT_TRUE(Entries(out.path()).empty());
    }
}

// The split keeps the system's error of the write that failed, for the
// player to name: a file size limit gives EFBIG, a full disk ENOSPC.
TEST_F(SplitWriteFailures, FailedWriteKeepsTheSystemError) {
    struct Case {
        const char* where;
        long long limit;
        const char* full;  // a file that lands on /dev/full, or null
        int error;
    } cases[] = {{"file size limit", 20000, nullptr, EFBIG},
                 {"full disk", -1, "Video2.kvx", ENOSPC}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        if (c.full != nullptr && !fs::exists("/dev/full")) continue;
        TempDir out;
        if (c.full != nullptr) fs::create_symlink("/dev/full", out.path() + "/" + c.full);
        const std::string input = input_;
        const std::string folder = out.path();
        const int error = InChild(c.limit, false, [&] {
            if (Split(input, folder, false) != KVX_ERROR_WRITE) return -1;
            return kvx_last_split_stats()->write_errno;
        });
        EXPECT_EQ(error, c.error);
    }
}

// A folder the split may not write into: nothing is made, and the code says
// the files could not be made (0 in the normal mode, as the player expects).
TEST_F(SplitWriteFailures, ReadOnlyFolderMakesNothing) {
    for (const bool av_sync : {false, true}) {
        SCOPED_TRACE(av_sync ? "AV-sync" : "normal");
        TempDir root;
        fs::permissions(root.path(), fs::perms::owner_all | fs::perms::group_exec |
                                         fs::perms::others_exec);
        const std::string folder = root.path() + "/out";
        ASSERT_TRUE(fs::create_directory(folder));
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec |
                                    fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
        EXPECT_EQ(SplitInChild(input_, folder, av_sync, -1, true),
                  av_sync ? KVX_ERROR_FAIL_OPEN_FILE : KVX_FAILURE);
        EXPECT_TRUE(Entries(folder).empty());
        fs::permissions(folder, fs::perms::owner_all);
    }
}

// A cut whose file cannot be written whole, or cannot be made in a
// read-only folder: its code says so and no file is left; the channel file
// it reads stays as it was.
TEST_F(SplitWriteFailures, CutThatCannotBeWrittenLeavesNoFile) {
    TempDir split;
    ASSERT_EQ(Split(input_, split.path(), false), KVX_SUCCESS);
    const std::string channel = split.path() + "/Video1.kvx";
    const std::string channel_md5 = Md5Of(channel);
    TempDir probe;
    ASSERT_EQ(CutInChild(channel, probe.path() + "/whole.kvx", -1), KVX_SUCCESS);
    const long long whole = static_cast<long long>(fs::file_size(probe.path() + "/whole.kvx"));
    ASSERT_GT(whole, 2 * 32768);
    struct Case {
        const char* where;
        long long limit;
        bool read_only;
        int result;
    } cases[] = {
        {"no byte", 0, false, KVX_ERROR_WRITE},
        {"inside the header", 300, false, KVX_ERROR_WRITE},
        {"one byte short", whole - 1, false, KVX_ERROR_WRITE},
        {"read-only folder", -1, true, KVX_ERROR_FAIL_OPEN_FILE},
        {"exactly enough", whole, false, KVX_SUCCESS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        TempDir root;
        fs::permissions(root.path(), fs::perms::owner_all | fs::perms::group_exec |
                                         fs::perms::others_exec);
        const std::string folder = root.path() + "/out";
        ASSERT_TRUE(fs::create_directory(folder));
        if (c.read_only)
            fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
        EXPECT_EQ(CutInChild(channel, folder + "/range.kvx", c.limit, c.read_only), c.result);
        EXPECT_EQ(Entries(folder).size(), c.result == KVX_SUCCESS ? 1u : 0u);
        fs::permissions(folder, fs::perms::owner_all);
    }
    EXPECT_EQ(Md5Of(channel), channel_md5);
}

}  // namespace
}  // namespace kvx_split_test
