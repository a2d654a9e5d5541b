// Splits of the recorder simulator's recordings, checked by check_split.py
// with ffmpeg, GStreamer and its own reading of the bytes; and the codes of
// the simulator's broken recordings.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

#include "split_test_support.h"

namespace kvx_split_test {
namespace {

using kvx_test::TempDir;

// KORVO_FIXTURE_DIR, when set, wins over the folder compiled in, so the same binary can run
// against another fixture set. A variable set to an empty string still counts as set.
std::string FixtureDir() {
    const char* dir = std::getenv("KORVO_FIXTURE_DIR");
    return dir ? dir : KVX_FIXTURE_DIR;
}

// Runs the checker; its complaint, or empty when the split is right.
std::string Check(const std::string& recording, const std::string& folder, bool av_sync) {
    // Both paths stand in single quotes, so spaces survive the shell but a single quote in a path
    // would end the quoting. Stderr is folded into the pipe so that a Python traceback becomes
    // part of the complaint.
    std::string cmd = std::string(KVX_TEST_PYTHON) + " " + KVX_CHECK_SPLIT + " '" + recording +
                      "' '" + folder + "'" + (av_sync ? " --av-sync" : "") +
                      (KVX_CHECK_WITH_GST ? "" : " --no-gst") + " 2>&1";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (p == nullptr) return "cannot run " + cmd;
    // A line longer than 511 characters arrives in pieces, which the loop joins again. Reading to
    // the end before pclose keeps the checker from stalling on a full pipe.
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    int status = pclose(p);
    // An empty result means success to the caller, so a checker that fails silently needs a text
    // of its own. The number is the wait status, not the bare exit code: on Linux exit code 1
    // reads as 256.
    if (status != 0 && out.empty()) out = "checker exited with " + std::to_string(status);
    // What a passing checker printed is dropped, so its output alone never fails a test.
    return status == 0 ? "" : out;
}

// The name is relative to the fixture folder, may include a subfolder and leaves out ".kvx".
struct Recording {
    const char* name;
    bool av_sync;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Recording.
void PrintTo(const Recording& r, std::ostream* os) {
    *os << r.name << (r.av_sync ? " (AV-sync)" : "");
}

// Test names must be unique and may not contain a slash: "split/big_key" in AV-sync mode becomes
// "split_big_key_av_sync". The suffix keeps the two runs of one recording apart.
std::string Name(const ::testing::TestParamInfo<Recording>& info) {
    std::string n = info.param.name;
    for (char& c : n)
        if (c == '/') c = '_';
    return n + (info.param.av_sync ? "_av_sync" : "_normal");
}

class SplitRecording : public ::testing::TestWithParam<Recording> {};

TEST_P(SplitRecording, MatchesWhatWentIn) {
    const std::string path = FixtureDir() + "/" + GetParam().name + ".kvx";
    // Stops here so that a missing fixture is reported by its path and not as a split error.
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    TempDir out;
    ASSERT_EQ(Split(path, out.path(), GetParam().av_sync), KVX_SUCCESS);
    EXPECT_EQ(g_current_recording, nullptr);
    // Has to run while `out` is alive, since its destructor removes the split files.
    EXPECT_EQ(Check(path, out.path(), GetParam().av_sync), "");
}

// quad_320 .. no_sound come from the simulator's fixture set; split/ holds
// variants made for these tests (see CMakeLists.txt).
INSTANTIATE_TEST_SUITE_P(
    Fixtures, SplitRecording,
    ::testing::Values(Recording{"quad_320", false}, Recording{"quad_320", true},
                      Recording{"leading_p", false}, Recording{"leading_p", true},
                      Recording{"single_payload", false}, Recording{"mixed", false},
                      Recording{"mixed", true}, Recording{"vga_30", false},
                      Recording{"vga_30", true}, Recording{"no_sound", false},
                      Recording{"split/big_key", false}, Recording{"split/big_key", true},
                      Recording{"split/tiny", false}, Recording{"split/no_owner", false},
                      Recording{"split/no_owner", true},
                      Recording{"split/undeclared_sound", false}),
    Name);

// The name lacks the "broken_" prefix and the ".kvx" that the test adds.
struct Broken {
    const char* name;
    int result;
};

void PrintTo(const Broken& b, std::ostream* os) {
    *os << b.name << " -> " << b.result;
}

class SplitBroken : public ::testing::TestWithParam<Broken> {};

// Errors found while splitting end the run with their code and leave no
// recording current; a compressed payload is refused rather than copied
// without a header.
TEST_P(SplitBroken, EndsWithItsCode) {
    const std::string path = FixtureDir() + "/broken_" + GetParam().name + ".kvx";
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    for (bool av_sync : {false, true}) {
        // A new folder for each mode, so the second split never meets files of the first.
        TempDir out;
        EXPECT_EQ(Split(path, out.path(), av_sync), GetParam().result) << av_sync;
        EXPECT_EQ(g_current_recording, nullptr);
    }
}

// The last two recordings are expected to split with KVX_SUCCESS; only their code and release are
// tested here, not the files written. The names go to GoogleTest unchanged, so they must keep to
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, SplitBroken,
    ::testing::Values(Broken{"stream_0", KVX_ERROR_INVALID_STREAM_NUMBER},
                      Broken{"stream_6", KVX_ERROR_INVALID_STREAM_NUMBER},
                      Broken{"object_size_short", KVX_ERROR_INVALID_MULTIPAYLOAD_SIZE},
                      Broken{"fragment_size_mismatch", KVX_ERROR_INVALID_MULTIPAYLOAD_SIZE},
                      Broken{"truncated", KVX_ERROR_EOF},
                      Broken{"ec_opaque", KVX_ERROR_INVALID_VALUE},
                      Broken{"ec_length_3", KVX_ERROR_INVALID_VALUE},
                      Broken{"payload_flags_0x41", KVX_ERROR_INVALID_VALUE},
                      Broken{"payload_flags_0x80", KVX_ERROR_INVALID_VALUE},
                      Broken{"replicated_length_4", KVX_ERROR_INVALID_LENGTH},
                      Broken{"compressed_payload", KVX_ERROR_INVALID_PAYLOAD_HEADER},
                      Broken{"data_packet_count_zero", KVX_SUCCESS},
                      Broken{"trailing_file_bytes", KVX_SUCCESS}),
    [](const ::testing::TestParamInfo<Broken>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kvx_split_test
