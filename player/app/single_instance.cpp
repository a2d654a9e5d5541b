/*
 * Tries a non-blocking exclusive flock on a file per guard name and tells a lock held elsewhere
 * from one that cannot be used.
 */
#include "player/app/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/folders.h"

namespace korvo::app {

std::string InstanceLockFolder() {
    return platform::RuntimeFolder();
}

InstanceGuard AcquireInstanceLock(const std::string& folder, const std::string& name) {
    const std::string path = folder + "/" + name + ".lock";
    // Close-on-exec: programs the player starts must not inherit the lock.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return InstanceGuard::Unguarded;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return InstanceGuard::First;  // fd stays open
    // Saved first, as close may overwrite errno.
    const int error = errno;
    ::close(fd);
    // Only EWOULDBLOCK means that somebody holds the lock; other failures must not keep the player
    // from running.
    return error == EWOULDBLOCK ? InstanceGuard::AlreadyRunning : InstanceGuard::Unguarded;
}

}  // namespace korvo::app
