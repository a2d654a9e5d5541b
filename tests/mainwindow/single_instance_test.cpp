// The single-instance lock: the first holder keeps it; any later attempt,
// even from the same process, finds it held.
#include "player/app/single_instance.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/scratch_folder.h"

using korvo::app::AcquireInstanceLock;
using korvo::app::InstanceGuard;
using korvo::app::InstanceLockFolder;
using korvo::test::ScratchFolder;

// Checks which answer a named lock in a folder gives, and which folder InstanceLockFolder() takes
// from the environment. A lock stays held after the call that took it returns, which is why
// repeating the call in the same process finds it taken. Each name has its own file, the name
// followed by ".lock".
TEST(SingleInstance, FirstHoldsAndLaterAttemptsFindItHeld) {
    const ScratchFolder scratch("korvo-lock");
    const std::string folder = scratch.str();
    EXPECT_EQ(AcquireInstanceLock(folder, "RU vadoro"), InstanceGuard::First);
    EXPECT_EQ(AcquireInstanceLock(folder, "RU vadoro"), InstanceGuard::AlreadyRunning);
    EXPECT_EQ(AcquireInstanceLock(folder, "RU vadoro"), InstanceGuard::AlreadyRunning);
    EXPECT_TRUE(std::filesystem::exists(folder + "/RU vadoro.lock"));
    // Another name is another guard.
    EXPECT_EQ(AcquireInstanceLock(folder, "other"), InstanceGuard::First);
}

TEST(SingleInstance, UnusableFolderRunsWithoutGuard) {
    EXPECT_EQ(AcquireInstanceLock("/nonexistent/korvo", "RU vadoro"), InstanceGuard::Unguarded);
}

TEST(SingleInstance, LockFolderPrefersRuntimeFolderThenCache) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // Copied at once, because setenv may invalidate the pointer getenv returned; afterwards the
    // pointer serves only to tell unset from set.
    const std::string savedRuntime = runtime ? runtime : "";
    const ScratchFolder scratch("korvo-lock");
    const std::string cache = scratch.str() + "/cache";

    ::setenv("XDG_RUNTIME_DIR", "/run/user/4242", 1);
    EXPECT_EQ(InstanceLockFolder(), "/run/user/4242");

    ::setenv("XDG_RUNTIME_DIR", "", 1);
    ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    // An empty runtime variable counts as unset, so the choice falls to the cache folder.
    EXPECT_EQ(InstanceLockFolder(), cache);
    EXPECT_TRUE(std::filesystem::is_directory(cache));  // made when missing

    // A variable that was unset is removed again rather than left empty.
    if (runtime)
        ::setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
    else
        ::unsetenv("XDG_RUNTIME_DIR");
}
