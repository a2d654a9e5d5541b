// The AV-sync switch: "iSupportAVSyncFunc" in Config.INI, exactly 1 means on.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "test_support.h"

namespace kvx_test {
namespace {

// The folder, the forced value and the environment belong to the whole process, so each test has
// to hand them back unset for the next one.
class AvSyncConfigTest : public ::testing::Test {
  protected:
    void TearDown() override {
        kvx_set_config_folder(nullptr);
        kvx_force_av_sync(-1);
        unsetenv("KORVO_CONFIG_DIR");
    }
    void WriteConfig(const std::string& folder, const std::string& text) {
        // The temporary stream truncates the old file and closes at the end of the statement, so
        // the next query reads the complete new text. A missing folder would go unreported here.
        std::ofstream(folder + "/Config.INI") << text;
    }
    TempDir dir_;
};

TEST_F(AvSyncConfigTest, OnlyTheValueOneSelectsTheMode) {
    kvx_set_config_folder(dir_.path().c_str());
    EXPECT_FALSE(kvx_av_sync_enabled());  // no file
    // Section and key match in any letter case, blanks around the equals sign are allowed, and
    // lines may end in LF or CRLF. The value 2 stays off, so a plain nonzero test would fail here,
    // as would ignoring the section.
    const std::pair<const char*, bool> cases[] = {
        {"[SYS_SETTING]\r\niSupportAVSyncFunc=1\r\n", true},
        {"[sys_setting]\niSupportAvSyncFunc = 1\n", true},
        {"[SYS_SETTING]\niSupportAVSyncFunc=2\n", false},
        {"[SYS_SETTING]\niSupportAVSyncFunc=0\n", false},
        {"[SYS_SETTING]\nother=1\n", false},
        {"[OTHER]\niSupportAVSyncFunc=1\n", false},
    };
    for (const auto& [text, on] : cases) {
        WriteConfig(dir_.path(), text);
        // The same path is rewritten for every case, so the answer must follow the file and not a
        // value kept from an earlier call.
        EXPECT_EQ(kvx_av_sync_enabled(), on) << text;
    }
}

// Each step adds a stronger source with the opposite answer: the environment's file says 1, the
// setter's file says 0, then a forced 1 beats that file, and a forced 0 replaces the forced 1.
TEST_F(AvSyncConfigTest, FolderComesFromSetterThenEnvironment) {
    TempDir other;
    WriteConfig(dir_.path(), "[SYS_SETTING]\niSupportAVSyncFunc=1\n");
    WriteConfig(other.path(), "[SYS_SETTING]\niSupportAVSyncFunc=0\n");
    setenv("KORVO_CONFIG_DIR", dir_.path().c_str(), 1);
    EXPECT_TRUE(kvx_av_sync_enabled());
    kvx_set_config_folder(other.path().c_str());
    EXPECT_FALSE(kvx_av_sync_enabled());
    kvx_force_av_sync(1);
    EXPECT_TRUE(kvx_av_sync_enabled());
    kvx_force_av_sync(0);
    EXPECT_FALSE(kvx_av_sync_enabled());
}

// Without an override the user's file wins over the system's; the folder
// beside the program is the last resort.
TEST_F(AvSyncConfigTest, UserConfigurationThenSystemThenProgramFolder) {
    TempDir user;
    TempDir system;
    setenv("XDG_CONFIG_HOME", user.path().c_str(), 1);
    setenv("XDG_CONFIG_DIRS", system.path().c_str(), 1);
    const std::string userFolder = user.path() + "/KorvoMediaPlayer";
    const std::string systemFolder = system.path() + "/KorvoMediaPlayer";
    EXPECT_FALSE(kvx_av_sync_enabled());
    ASSERT_EQ(mkdir(systemFolder.c_str(), 0700), 0);
    WriteConfig(systemFolder, "[SYS_SETTING]\niSupportAVSyncFunc=1\n");
    EXPECT_TRUE(kvx_av_sync_enabled());
    ASSERT_EQ(mkdir(userFolder.c_str(), 0700), 0);
    // The user's file says 0 while the system's still says 1, so an off result proves precedence;
    // a reader that accepted a 1 from either file would stay on.
    WriteConfig(userFolder, "[SYS_SETTING]\niSupportAVSyncFunc=0\n");
    EXPECT_FALSE(kvx_av_sync_enabled());
    // TearDown does not cover these two variables, so they are cleared here.
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_CONFIG_DIRS");
}

}  // namespace
}  // namespace kvx_test
