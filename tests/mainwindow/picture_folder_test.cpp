// Still pictures go beside the program when users can write there, else
// into the user's pictures folder.
#include "player/mainwindow/picture_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/scratch_folder.h"

using korvo::mainwindow::PreparePictureFolder;
using korvo::test::ScratchFolder;
namespace fs = std::filesystem;

TEST(PictureFolder, BesideTheProgramWhenWritable) {
    const ScratchFolder scratch("korvo-pic");
    const std::string program = scratch.str();
    EXPECT_EQ(PreparePictureFolder(program), program + "/Pic/");
    EXPECT_TRUE(fs::is_directory(program + "/Pic"));
    // A second start finds the folder there and keeps it.
    EXPECT_EQ(PreparePictureFolder(program), program + "/Pic/");
}

TEST(PictureFolder, UserPicturesWhenTheProgramFolderCannotTakeIt) {
    const ScratchFolder scratch("korvo-pic");
    const std::string home = scratch.str();
    const std::string config = home + "/config";
    fs::create_directories(config);
    std::ofstream(config + "/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);

    // /proc takes no folders, even for root.
    EXPECT_EQ(PreparePictureFolder("/proc"), home + "/Bilder/KorvoMediaPlayer/");
    EXPECT_TRUE(fs::is_directory(home + "/Bilder/KorvoMediaPlayer"));
}
