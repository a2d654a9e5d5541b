// SHA-256 of files of several sizes (empty, within one chunk, across chunk
// boundaries) equals what coreutils' sha256sum says of the same bytes.
#include "evidence/file_hash.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

namespace {

using namespace korvo::evidence;
namespace fs = std::filesystem;

// Gets the expected digest by running the system's sha256sum through a shell; the single quotes
// keep a path with spaces in one piece. The digest is the first 64 characters of the output line,
// before the file name. Without a pipe or any output the result is empty.
std::string Sha256Sum(const fs::path& path) {
    const std::string command = "sha256sum '" + path.string() + "'";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return {};
    char line[256] = {};
    const bool got = std::fgets(line, sizeof line, pipe) != nullptr;
    pclose(pipe);
    return got ? std::string(line).substr(0, 64) : std::string();
}

// The same size and seed give the same bytes on every run, as the standard fixes the mt19937
// sequence. The name holds only the size, so a second call with that size in one folder overwrites
// the first file.
fs::path WriteBytes(const fs::path& folder, std::size_t size, unsigned seed) {
    const fs::path path = folder / ("bytes_" + std::to_string(size));
    std::FILE* out = std::fopen(path.c_str(), "wb");
    std::mt19937 random(seed);
    for (std::size_t i = 0; i < size; ++i) std::fputc(static_cast<int>(random() & 0xff), out);
    std::fclose(out);
    return path;
}

class FileHashTest : public ::testing::TestWithParam<std::size_t> {
  protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's folder.
        folder_ = fs::temp_directory_path() / ("evidence_hash_" + std::to_string(getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    fs::path folder_;
};

TEST_P(FileHashTest, EqualsSha256sum) {
    const fs::path file = WriteBytes(folder_, GetParam(), 7u + static_cast<unsigned>(GetParam()));
    FileDigest digest;
    std::uint64_t lastProgress = 0;
    ASSERT_EQ(HashFile(file, digest,
                       [&](std::uint64_t done) {
                           lastProgress = done;
                           return true;
                       }),
              kEvidenceOk);
    EXPECT_EQ(digest.sha256, Sha256Sum(file));
    EXPECT_EQ(digest.size, GetParam());
    // The last report has to be the running total, not a chunk's size: 196625 for the largest
    // file. An empty file passes with or without a report, since lastProgress starts at 0.
    EXPECT_EQ(lastProgress, GetParam());
}

// 65536 is one read chunk.
INSTANTIATE_TEST_SUITE_P(Sizes, FileHashTest,
                         ::testing::Values(0u, 1u, 65535u, 65536u, 65537u, 3u * 65536u + 17u));

TEST(FileHash, RefusesWhatCannotBeRead) {
    FileDigest digest;
    EXPECT_EQ(HashFile("/nonexistent/evidence/file", digest), kEvidenceCannotRead);
    // A directory exists, so this is another failure than the missing path above.
    EXPECT_EQ(HashFile(fs::temp_directory_path().string(), digest), kEvidenceCannotRead);
}

TEST(FileHash, StopsWhenTold) {
    const fs::path folder =
        fs::temp_directory_path() / ("evidence_stop_" + std::to_string(getpid()));
    fs::create_directories(folder);
    // 200000 bytes are three whole chunks of 65536 and 3392 bytes more, so stopping at the second
    // report leaves data unread.
    const fs::path file = WriteBytes(folder, 200000u, 3u);
    FileDigest digest;
    int chunks = 0;
    // The first report returns true (1 < 2), the second false (2 < 2); a count of 2 afterwards
    // shows that no report followed the refusal.
    EXPECT_EQ(HashFile(file, digest, [&](std::uint64_t) { return ++chunks < 2; }),
              kEvidenceCancelled);
    EXPECT_EQ(chunks, 2);
    EXPECT_TRUE(digest.sha256.empty());
    fs::remove_all(folder);
}

}  // namespace
