// The XDG lookups every part of the program shares.
#include "platform/folders.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "tests/support/scratch_folder.h"

namespace fs = std::filesystem;
using namespace korvo::platform;
using korvo::test::ScratchFolder;

namespace {

// Values for one lookup; a null pointer means the variable is unset, which differs from set but
// empty.
struct Environment {
    const char* home;
    const char* cache;
    const char* config;
    const char* runtime;
};

// Writes or clears all four variables on every call, so no value from an earlier case carries
// over.
void Apply(const Environment& e) {
    auto set = [](const char* name, const char* value) {
        if (value != nullptr) ::setenv(name, value, 1);
        else ::unsetenv(name);
    };
    set("HOME", e.home);
    set("XDG_CACHE_HOME", e.cache);
    set("XDG_CONFIG_HOME", e.config);
    set("XDG_RUNTIME_DIR", e.runtime);
}

}  // namespace

TEST(Folders, FollowTheVariablesAndIgnoreRelativeValues) {
    struct Case {
        Environment env;
        const char* tempRoot;
        const char* config;
        const char* runtime;
    } const cases[] = {
        {{"/h", nullptr, nullptr, nullptr}, "/h/.cache/RUvadoro", "/h/.config/KorvoMediaPlayer",
         "/h/.cache"},
        {{"/h", "/c", "/k", "/r"}, "/c/RUvadoro", "/k/KorvoMediaPlayer", "/r"},
        // Relative values do not count: they would depend on the working folder.
        {{"/h", "c", "k", "r"}, "/h/.cache/RUvadoro", "/h/.config/KorvoMediaPlayer", "/h/.cache"},
    };
    for (const Case& c : cases) {
        // The environment changes between rows in one process, so the lookups must read it afresh:
        // a value cached from the first row would fail the second, where the cache moves from
        // /h/.cache to /c.
        Apply(c.env);
        EXPECT_EQ(TempRoot(), c.tempRoot);
        EXPECT_EQ(PlayerConfigFolder(), c.config);
        // The runtime fallback makes the cache folder; only check the name.
        if (std::string(c.runtime) == "/r") {
            EXPECT_EQ(RuntimeFolder(), c.runtime);
        }
    }
}

TEST(Folders, PicturesFromUserDirsElseHome) {
    const ScratchFolder scratch("korvo-folders-test");
    const fs::path& home = scratch.path();
    fs::create_directories(home / "cfg");
    // The temporary path behind c_str() lives until the end of this statement, and setenv() copies
    // the text.
    Apply({home.c_str(), nullptr, (home / "cfg").c_str(), nullptr});
    // No user-dirs.dirs exists yet, so the answer is the default below the home folder.
    EXPECT_EQ(UserPicturesFolder(), (home / "Pictures").string());
    // The unnamed stream closes at the end of the statement, so the text is on disk before the
    // next lookup. $HOME in it must expand to the scratch folder.
    std::ofstream(home / "cfg/user-dirs.dirs") << "# comment\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    EXPECT_EQ(UserPicturesFolder(), (home / "Bilder").string());
}

TEST(Folders, MakeFoldersCreatesParentsAndRefusesAFile) {
    const ScratchFolder scratch("korvo-make-folders");
    const fs::path& base = scratch.path();
    // None of a, a/b and a/b/c exists beforehand, so one call has to make all three.
    EXPECT_TRUE(MakeFolders((base / "a/b/c").string()));
    EXPECT_TRUE(fs::is_directory(base / "a/b/c"));
    std::ofstream(base / "file") << "x";
    // An existing path is not enough for success: it must be a folder. The next check puts a
    // regular file in the parent's place.
    EXPECT_FALSE(MakeFolders((base / "file").string()));
    EXPECT_FALSE(MakeFolders((base / "file/below").string()));
}
