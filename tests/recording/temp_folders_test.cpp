// The temporary folders of splits: fresh names, deletion that stays inside
// the temporary root and never follows a link, and a user's file or link in
// the root's place that is left alone while splits go to the folder beside
// it.
#include "player/recording/temp_folders.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/folders.h"

namespace fs = std::filesystem;
using namespace korvo::recording;

namespace {

class TempFolders : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/korvo-temp-folders-XXXXXX";
        base_ = ::mkdtemp(pattern);
        ::setenv("XDG_CACHE_HOME", (base_ / "cache").c_str(), 1);
        outside_ = base_ / "outside";
        fs::create_directories(outside_ / "folder");
        std::ofstream(outside_ / "keep.kvx") << "recording";
        std::ofstream(outside_ / "folder/keep.wav") << "sound";
    }
    void TearDown() override { fs::remove_all(base_); }

    fs::path Root() const { return korvo::platform::TempRoot(); }
    fs::path Fallback() const { return korvo::platform::TempRootFallback(); }
    bool OutsideIntact() const {
        return fs::exists(outside_ / "keep.kvx") && fs::exists(outside_ / "folder/keep.wav");
    }

    fs::path base_;
    fs::path outside_;
};

}  // namespace

TEST_F(TempFolders, EverySplitGetsAFolderOfItsOwnEvenInOneSecond) {
    const std::time_t now = 1'700'000'000;
    const std::string first = MakeSplitFolder(now);
    const std::string second = MakeSplitFolder(now);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first, second);
    EXPECT_EQ(fs::path(first).parent_path(), Root());
    EXPECT_EQ(fs::path(first).filename().string(), SplitFolderName(now));
    struct stat info {};
    ASSERT_EQ(::stat(first.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(SplitFolderName(now).size(), std::string("tempFile20231114221320").size());
}

TEST_F(TempFolders, DeletionRemovesTheFolderButNotWhatItsLinksPointAt) {
    const std::string folder = MakeSplitFolder(std::time(nullptr));
    std::ofstream(fs::path(folder) / "Video1.kvx") << "channel";
    fs::create_symlink(outside_ / "keep.kvx", fs::path(folder) / "Video2.kvx");
    fs::create_directory_symlink(outside_ / "folder", fs::path(folder) / "sub");
    EXPECT_TRUE(DeleteSplitFolder(folder));
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder)));
    EXPECT_TRUE(OutsideIntact());
}

TEST_F(TempFolders, DeletionRefusesEverythingButASplitFolder) {
    const std::string made = MakeSplitFolder(std::time(nullptr));
    fs::create_directories(fs::path(made) / "nested");
    const std::string refused[] = {
        "",
        "/",
        outside_.string(),
        Root().string(),
        Fallback().string(),
        (Root() / "..").string(),
        (Root() / ".").string(),
        (fs::path(made) / "nested").string(),
        (Root() / "../outside").string(),
    };
    for (const std::string& path : refused) {
        EXPECT_FALSE(DeleteSplitFolder(path)) << path;
    }
    EXPECT_TRUE(OutsideIntact());
    EXPECT_TRUE(fs::is_directory(fs::path(made) / "nested"));
}

TEST_F(TempFolders, ASplitFolderThatIsALinkIsRemovedAsALink) {
    fs::create_directories(Root());
    fs::create_directory_symlink(outside_, Root() / "tempFile20200101000000");
    EXPECT_TRUE(DeleteSplitFolder((Root() / "tempFile20200101000000").string()));
    EXPECT_TRUE(OutsideIntact());
}

TEST_F(TempFolders, SweepEmptiesTheRootAndNothingElse) {
    const std::string folder = MakeSplitFolder(std::time(nullptr));
    std::ofstream(fs::path(folder) / "Audio1.wav") << "left by a killed player";
    fs::create_directories(Root() / "deep/deeper");
    fs::create_symlink(outside_ / "keep.kvx", Root() / "deep/deeper/link");
    SweepTempRoot();
    EXPECT_FALSE(fs::exists(Root()));
    EXPECT_TRUE(OutsideIntact());
    SweepTempRoot();  // nothing there: nothing happens
}

namespace {

// What stands in the root's place, in a form that shows any change: the
// type, and a file's bytes or a link's target.
std::string Describe(const fs::path& path) {
    const fs::file_status status = fs::symlink_status(path);
    if (fs::is_symlink(status)) return "link to " + fs::read_symlink(path).string();
    if (fs::is_regular_file(status)) {
        std::ostringstream bytes;
        bytes << std::ifstream(path).rdbuf();
        return "file with " + bytes.str();
    }
    return fs::exists(status) ? "something else" : "nothing";
}

// How many lines of `text` name `path` in quotes.
int LinesNaming(const std::string& text, const fs::path& path) {
    std::istringstream lines(text);
    int count = 0;
    for (std::string line; std::getline(lines, line);)
        count += line.find("\"" + path.string() + "\"") != std::string::npos ? 1 : 0;
    return count;
}

}  // namespace

// The player deletes only what it made: a file or a link of the user's
// named like the root survives the sweep at start and at the end, is
// reported once, and splits go to the folder beside it.
TEST_F(TempFolders, WhatIsNoFolderInTheRootsPlaceIsLeftAloneAndSplitsGoBesideIt) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
    };
    const Case cases[] = {
        {"a file", [](const fs::path& at) { std::ofstream(at) << "the user's own"; }},
        {"a link to a folder",
         [this](const fs::path& at) { fs::create_directory_symlink(outside_ / "folder", at); }},
        {"a link to a file",
         [this](const fs::path& at) { fs::create_symlink(outside_ / "keep.kvx", at); }},
        {"a dangling link", [](const fs::path& at) { fs::create_symlink("/nonexistent", at); }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A cache folder of its own per case: each path is reported once.
        ::setenv("XDG_CACHE_HOME", (base_ / ("cache" + std::to_string(++n))).c_str(), 1);
        fs::create_directories(Root().parent_path());
        c.make(Root());
        const std::string before = Describe(Root());

        ::testing::internal::CaptureStderr();
        SweepTempRoot();
        const std::string folder = MakeSplitFolder(std::time(nullptr));
        const std::string second = MakeSplitFolder(std::time(nullptr));
        ASSERT_FALSE(folder.empty());
        EXPECT_EQ(fs::path(folder).parent_path(), Fallback());
        EXPECT_EQ(fs::path(second).parent_path(), Fallback());
        std::ofstream(fs::path(folder) / "Video1.kvx") << "channel";
        EXPECT_TRUE(DeleteSplitFolder(folder));
        EXPECT_FALSE(fs::exists(fs::symlink_status(folder)));
        SweepTempRoot();
        const std::string said = ::testing::internal::GetCapturedStderr();

        EXPECT_FALSE(fs::exists(fs::symlink_status(Fallback())));
        EXPECT_EQ(Describe(Root()), before);
        EXPECT_TRUE(OutsideIntact());
        EXPECT_EQ(LinesNaming(said, Root()), 1) << said;
    }
}

// With both names taken there is no folder to split into; both stay.
TEST_F(TempFolders, BothNamesTakenMakesNoFolderAndTouchesNeither) {
    fs::create_directories(Root().parent_path());
    std::ofstream(Root()) << "first";
    fs::create_directory_symlink(outside_ / "folder", Fallback());
    SweepTempRoot();
    EXPECT_EQ(MakeSplitFolder(std::time(nullptr)), "");
    SweepTempRoot();
    EXPECT_EQ(Describe(Root()), "file with first");
    EXPECT_EQ(Describe(Fallback()), "link to " + (outside_ / "folder").string());
    EXPECT_TRUE(OutsideIntact());
}

// A fallback folder left by an earlier run is swept once the first name
// is free again, and splits go back to the first root.
TEST_F(TempFolders, SweepRemovesAFallbackFolderLeftBehind) {
    fs::create_directories(Fallback() / "tempFile20200101000000");
    std::ofstream(Fallback() / "tempFile20200101000000" / "Audio1.wav") << "left";
    SweepTempRoot();
    EXPECT_FALSE(fs::exists(Fallback()));
    const std::string folder = MakeSplitFolder(std::time(nullptr));
    EXPECT_EQ(fs::path(folder).parent_path(), Root());
    EXPECT_FALSE(fs::exists(Fallback()));
}
