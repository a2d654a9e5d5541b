#include "player/app/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace korvo::app {
namespace {

std::string FromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : "";
}

}  // namespace

std::string InstanceLockFolder() {
    std::string folder = FromEnvironment("XDG_RUNTIME_DIR");
    if (!folder.empty()) return folder;
    folder = FromEnvironment("XDG_CACHE_HOME");
    if (folder.empty()) folder = FromEnvironment("HOME") + "/.cache";
    ::mkdir(folder.c_str(), 0700);  // an existing folder is fine
    return folder;
}

InstanceGuard AcquireInstanceLock(const std::string& folder, const std::string& name) {
    const std::string path = folder + "/" + name + ".lock";
    // Close-on-exec: programs the player starts must not inherit the lock.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return InstanceGuard::Unguarded;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return InstanceGuard::First;  // fd stays open
    const int error = errno;
    ::close(fd);
    return error == EWOULDBLOCK ? InstanceGuard::AlreadyRunning : InstanceGuard::Unguarded;
}

}  // namespace korvo::app
