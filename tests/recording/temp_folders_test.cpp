// The temporary folders of splits: fresh names, deletion that stays inside
// the temporary root and never follows a link.
#include "player/recording/temp_folders.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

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

TEST_F(TempFolders, ARootThatIsALinkIsSweptAsALink) {
    fs::create_directories(Root().parent_path());
    fs::create_directory_symlink(outside_, Root());
    SweepTempRoot();
    EXPECT_FALSE(fs::exists(fs::symlink_status(Root())));
    EXPECT_TRUE(OutsideIntact());
}
