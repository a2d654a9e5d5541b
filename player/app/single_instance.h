// One copy of the player per user: the first copy holds an exclusive lock on
// a file named after the guard; a second copy finds it held. The kernel drops
// the lock when the holder ends, however it ends, so a copy started after a
// crash runs.
#pragma once

#include <string>

namespace korvo::app {

enum class InstanceGuard {
    First,           // the lock is ours for the rest of the process
    AlreadyRunning,  // another copy holds it
    Unguarded,       // the lock file cannot be used; run without a guard
};

// Takes the lock of guard `name` in `folder`; the lock is never given back
// before the process ends.
InstanceGuard AcquireInstanceLock(const std::string& folder, const std::string& name);

// $XDG_RUNTIME_DIR when set, else the user's cache folder.
std::string InstanceLockFolder();

}  // namespace korvo::app
