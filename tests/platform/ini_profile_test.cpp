/*
 * Runs the INI functions on real files, covering lookup, defaults, number parsing, writing and
 * deleting. The fixture gives each test a new folder and a path in it, but no file: a test calls
 * Write() first or relies on the file being absent. Write() and Read() work in binary, so the
 * comparisons cover line endings too.
 */
#include "platform/ini_profile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace korvo::platform {
namespace {

class IniProfileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp() replaces the X's in place, so this must be a writable array and not a pointer
        // to a literal.
        char tmpl[] = "/tmp/ini_profile_test.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        path_ = (dir_ / "Config.INI").string();
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    void Write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
    std::string Read() const {
        std::ifstream in(path_, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::filesystem::path dir_;
    std::string path_;
};

TEST_F(IniProfileTest, LooksUpSectionsAndKeysIgnoringCase) {
    Write(
        "; comment\r\n[sys_setting]\r\n  ISUPPORTAVSYNCFUNC = 1 "
        "\r\n[Other]\r\niSupportAVSyncFunc=7\r\n");
    // The same key stands in both sections with 1 and 7, so each result also proves that the right
    // section was searched.
    EXPECT_EQ(GetPrivateProfileInt("SYS_SETTING", "iSupportAVSyncFunc", 0, path_), 1);
    EXPECT_EQ(GetPrivateProfileInt("other", "isupportavsyncfunc", 0, path_), 7);
}

TEST_F(IniProfileTest, FallsBackWhenFileSectionOrKeyIsMissing) {
    EXPECT_EQ(GetPrivateProfileInt("SYS_SETTING", "iSupportAVSyncFunc", 5, path_), 5);
    Write("[SYS_SETTING]\nother=3\n[Next]\niSupportAVSyncFunc=1\n");
    // The key exists only under [Next], so the search must end at that header and return the
    // default -1.
    EXPECT_EQ(GetPrivateProfileInt("SYS_SETTING", "iSupportAVSyncFunc", -1, path_), -1);
    EXPECT_EQ(GetPrivateProfileInt("Missing", "other", 9, path_), 9);
    EXPECT_EQ(GetPrivateProfileString("Missing", "k", "dflt", path_), "dflt");
}

TEST_F(IniProfileTest, ReadsIntegersLikeAtoi) {
    Write("[s]\na=12abc\nb=abc\nc=-4\nd=\"x y\"\n");
    EXPECT_EQ(GetPrivateProfileInt("s", "a", 0, path_), 12);
    // The default 7 is for a missing key; a key whose text has no leading digits gives 0.
    EXPECT_EQ(GetPrivateProfileInt("s", "b", 7, path_), 0);
    EXPECT_EQ(GetPrivateProfileInt("s", "c", 0, path_), -4);
    // The quotes around the value are not part of the result.
    EXPECT_EQ(GetPrivateProfileString("s", "d", "", path_), "x y");
}

TEST_F(IniProfileTest, CreatesTheFileOnFirstWrite) {
    ASSERT_FALSE(std::filesystem::exists(path_));
    ASSERT_TRUE(WritePrivateProfileString("KorvoMediaPlayer", "Rotation", "3", path_));
    EXPECT_EQ(GetPrivateProfileInt("korvomediaplayer", "ROTATION", 0, path_), 3);
}

TEST_F(IniProfileTest, WritingKeepsEverythingElseAsItWas) {
    Write("; keep me\r\n[A]\r\nx = 1\r\n\r\n[B]\r\ny=2\r\n");
    ASSERT_TRUE(WritePrivateProfileString("a", "X", "5", path_));
    ASSERT_TRUE(WritePrivateProfileString("A", "z", "6", path_));
    ASSERT_TRUE(WritePrivateProfileString("C", "w", "7", path_));
    // X replaces the whole line "x = 1", taking the caller's spelling and no spaces. z goes after
    // the last entry of [A], before the blank line, and the new section follows a blank line of
    // its own. Added lines end in CRLF like the rest.
    EXPECT_EQ(Read(), "; keep me\r\n[A]\r\nX=5\r\nz=6\r\n\r\n[B]\r\ny=2\r\n\r\n[C]\r\nw=7\r\n");
}

TEST_F(IniProfileTest, DeletesKeysAndSections) {
    Write("[A]\nx=1\ny=2\n[B]\nz=3\n");
    ASSERT_TRUE(DeletePrivateProfileEntry("a", "X", path_));
    // An empty key removes the section with its header and entries.
    ASSERT_TRUE(DeletePrivateProfileEntry("B", "", path_));
    EXPECT_EQ(Read(), "[A]\ny=2\n");
}

TEST_F(IniProfileTest, WriteFailsInAMissingFolder) {
    // A write may create the file, but not the folder it belongs in.
    EXPECT_FALSE(WritePrivateProfileString("A", "x", "1", (dir_ / "no" / "f.ini").string()));
}

}  // namespace
}  // namespace korvo::platform
