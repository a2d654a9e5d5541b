// manifest.json written and read back whole; names that would leave the
// package refused, in the name check, in the reader and in the writer;
// damaged manifests told apart from packages whose files changed.
#include "evidence/manifest.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "evidence/file_hash.h"
#include "evidence/manifest_names.h"
#include "evidence/package_check.h"

namespace {

using namespace korvo::evidence;
namespace fs = std::filesystem;

// Runs the manifest writer, reader and package check against real files in a temporary folder of
// the test process. Sample() supplies one good manifest, which tests write as it stands, spoil in
// memory before writing, or write and then damage as text. The name check alone needs no folder.
// The last test checks a whole package twice, before and after a folder in it becomes a link.
const std::string kHashA(64, 'a');
// 63 zeros and a 1 make 64 characters, the length of kHashA. Sample() uses this value once, so the
// "short hash" edit hits the second output and nothing else.
const std::string kHashB = std::string(63, '0') + "1";

// The reader's damage cases search the written text for pieces of these values, such as the size
// 1234, the name channel1.kvx and the empty file list, so a change here must be carried over
// there. The quotes in sourcePath make the writer escape them.
Manifest Sample() {
    Manifest m;
    m.programName = "KorvoMediaPlayer";
    m.programVersion = "1.2.3";
    m.exportedUtc = "2026-12-17T06:50:00Z";
    m.sourcePath = "/media/card/quad \"north\" gate.kvx";
    m.sourceSize = 5000000000ull;  // past 32 bits
    m.sourceSha256 = kHashA;
    m.rangeStartSeconds = 1.25;
    m.rangeEndSeconds = 3.5;
    m.rangeStartShown = "1.25 s";
    m.rangeEndShown = "3.5 s";
    m.outputs = {{"channel1.kvx", 1234, kHashA}, {"stills/channel1_start.png", 99, kHashB}};
    // Channel numbers may skip, and a channel without files must come back as an empty list, not
    // vanish.
    m.channels = {{1, {"channel1.kvx", "stills/channel1_start.png"}}, {3, {}}};
    return m;
}

// A file that can't be opened gives an empty string, not an error.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The temporary stream closes at the end of the statement, so the text is in the file before the
// caller's next step. Existing content is replaced.
void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path) << text;
}

class ManifestTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's folder.
        folder_ = fs::temp_directory_path() / ("evidence_manifest_" + std::to_string(getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        // CheckPackage is given only the folder, so the manifest must lie under its standard name.
        path_ = (folder_ / kManifestFileName).string();
    }
    void TearDown() override { fs::remove_all(folder_); }
    fs::path folder_;
    std::string path_;
};

TEST_F(ManifestTest, RoundTripsEveryField) {
    const Manifest written = Sample();
    ASSERT_EQ(WriteManifest(written, path_), kEvidenceOk);
    EXPECT_FALSE(fs::exists(path_ + ".part"));
    Manifest read;
    ASSERT_EQ(ReadManifest(path_, read), kEvidenceOk);
    EXPECT_EQ(read.formatVersion, kManifestFormatVersion);
    EXPECT_EQ(read.programName, written.programName);
    EXPECT_EQ(read.programVersion, written.programVersion);
    EXPECT_EQ(read.exportedUtc, written.exportedUtc);
    EXPECT_EQ(read.sourcePath, written.sourcePath);
    EXPECT_EQ(read.sourceSize, written.sourceSize);
    EXPECT_EQ(read.sourceSha256, written.sourceSha256);
    EXPECT_DOUBLE_EQ(read.rangeStartSeconds, 1.25);
    EXPECT_DOUBLE_EQ(read.rangeEndSeconds, 3.5);
    EXPECT_EQ(read.rangeStartShown, "1.25 s");
    EXPECT_EQ(read.rangeEndShown, "3.5 s");
    // Stops the test on a wrong count, before the indexing below could run past the end.
    ASSERT_EQ(read.outputs.size(), 2u);
    EXPECT_EQ(read.outputs[1].name, "stills/channel1_start.png");
    EXPECT_EQ(read.outputs[1].size, 99u);
    EXPECT_EQ(read.outputs[1].sha256, kHashB);
    ASSERT_EQ(read.channels.size(), 2u);
    EXPECT_EQ(read.channels[0].number, 1);
    EXPECT_EQ(read.channels[0].files, written.channels[0].files);
    EXPECT_EQ(read.channels[1].number, 3);
    EXPECT_TRUE(read.channels[1].files.empty());
}

TEST_F(ManifestTest, NeverReplacesAFileInTheWay) {
    // Occupies the `.part` name next to the manifest, so the write has to fail and leave these
    // bytes alone.
    WriteText(path_ + ".part", "someone else's");
    EXPECT_EQ(WriteManifest(Sample(), path_), kEvidenceCannotWrite);
    EXPECT_FALSE(fs::exists(path_));
    EXPECT_EQ(ReadText(path_ + ".part"), "someone else's");
}

// Two dots are refused only as a whole path component: "a..b.kvx" passes, "stills/.." does not.
TEST(PackageNames, TakesPlainNamesOnly) {
    const struct {
        const char* name;
        bool taken;
    } cases[] = {
        {"channel1.kvx", true},
        {"stills/channel 2.png", true},
        {"a..b.kvx", true},
        {"", false},
        {"/etc/passwd", false},
        {"..", false},
        {"../outside.kvx", false},
        {"stills/../../outside.kvx", false},
        {"stills/..", false},
        {"./channel1.kvx", false},
        {"stills//channel1.png", false},
        {"stills/", false},
        {"..\\outside.kvx", false},
        {"line\nbreak", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsPackageName(c.name), c.taken) << c.name;
    EXPECT_FALSE(IsPackageName(std::string(kMaxNameLength + 1, 'x')));
    // The explicit length 8 (3 + 1 + 4) keeps the nul and what follows it; without it the string
    // would end at "nul", a plain name.
    EXPECT_FALSE(IsPackageName(std::string("nul\0byte", 8)));
}

TEST_F(ManifestTest, WriterRefusesNamesOutsideTheFolder) {
    Manifest m = Sample();
    // Channel 1 still lists channel1.kvx, now missing from the outputs, yet the bad name is the
    // error expected.
    m.outputs[0].name = "../outside.kvx";
    EXPECT_EQ(WriteManifest(m, path_), kEvidenceBadName);
    EXPECT_FALSE(fs::exists(path_));
}

// Edits of a good manifest's text and what the reader makes of them.
TEST_F(ManifestTest, ReaderRefusesDamageAndHostileNames) {
    ASSERT_EQ(WriteManifest(Sample(), path_), kEvidenceOk);
    const std::string good = ReadText(path_);
    const struct {
        const char* what;
        std::string from;
        std::string to;
        int expected;
    } cases[] = {
        {"cut short", good, good.substr(0, good.size() / 2), kEvidenceBadManifest},
        {"not JSON", good, "manifest", kEvidenceBadManifest},
        {"a JSON array", good, "[1, 2]", kEvidenceBadManifest},
        {"another format", "\"format_version\": 1", "\"format_version\": 2", kEvidenceBadManifest},
        {"size as text", "\"size\": 1234", "\"size\": \"1234\"", kEvidenceBadManifest},
        {"negative size", "\"size\": 1234", "\"size\": -1", kEvidenceBadManifest},
        {"short hash", kHashB, "01", kEvidenceBadManifest},
        {"no source", "\"source\"", "\"origin\"", kEvidenceBadManifest},
        {"absolute name", "\"name\": \"channel1.kvx\"", "\"name\": \"/tmp/x.kvx\"",
         kEvidenceBadName},
        {"name leaving", "\"name\": \"channel1.kvx\"", "\"name\": \"../x.kvx\"", kEvidenceBadName},
        {"channel file not listed", "\"files\": []", "\"files\": [\"other.kvx\"]",
         kEvidenceBadManifest},
        {"channel file leaving", "\"files\": []", "\"files\": [\"../other.kvx\"]",
         kEvidenceBadName},
    };
    for (const auto& c : cases) {
        std::string text = good;
        const std::size_t at = text.find(c.from);
        // An edit that finds nothing would test the undamaged text, so the test stops here. This
        // also ties the cases to the writer's key names and spacing.
        ASSERT_NE(at, std::string::npos) << c.what;
        // Only the first match changes, and each case starts again from the good text.
        text.replace(at, c.from.size(), c.to);
        WriteText(path_, text);
        Manifest read;
        EXPECT_EQ(ReadManifest(path_, read), c.expected) << c.what;
    }
    fs::remove(path_);
    Manifest read;
    EXPECT_EQ(ReadManifest(path_, read), kEvidenceCannotRead);
}

// A package whose file was swapped for a link to a copy outside the folder
// does not hold, though the bytes behind the link are the listed ones.
TEST_F(ManifestTest, CheckFollowsNoLinkOutOfThePackage) {
    // Appending to the string makes a sibling of the package folder; joining with `/` would put it
    // inside.
    const fs::path outside = folder_.string() + "_outside";
    fs::create_directories(outside);
    fs::create_directories(folder_ / "stills");
    WriteText(folder_ / "stills" / "a.png", "picture");
    WriteText(outside / "a.png", "picture");
    FileDigest digest;
    ASSERT_EQ(HashFile((folder_ / "stills" / "a.png").string(), digest), kEvidenceOk);
    Manifest m = Sample();
    // The real size and hash are listed, and the channel list is replaced too, because Sample()'s
    // files don't exist on disk.
    m.outputs = {{"stills/a.png", digest.size, digest.sha256}};
    m.channels = {{1, {"stills/a.png"}}};
    ASSERT_EQ(WriteManifest(m, path_), kEvidenceOk);

    PackageReport report;
    // Shows the package holds before the swap, so the problem found later can come only from the
    // link.
    ASSERT_EQ(CheckPackage(folder_.string(), report), kEvidenceOk);
    EXPECT_TRUE(report.problems.empty());

    fs::remove_all(folder_ / "stills");
    // The link stands in for the folder, not the file, so the check must notice it in the middle
    // of the name.
    fs::create_directory_symlink(outside, folder_ / "stills");
    // The check itself still succeeds; what is wrong with the package appears in the report.
    ASSERT_EQ(CheckPackage(folder_.string(), report), kEvidenceOk);
    ASSERT_EQ(report.problems.size(), 1u);
    EXPECT_EQ(report.problems[0].name, "stills/a.png");
    EXPECT_EQ(report.problems[0].kind, PackageProblem::Kind::Missing);
    // TearDown removes only folder_, and deleting a link leaves its target in place.
    fs::remove_all(outside);
}

}  // namespace
