/*
 * Keeps a registry as one text file and turns each public call into a whole-file operation.
 * Read-only calls go through Read, which parses the file into a temporary RegistryTree and queries
 * that. Changes go through Update, which makes the folder, takes the lock, loads the tree, runs
 * the change and hands the serialized result to ReplaceFile. No tree is kept between calls, so
 * other processes' changes show up at the next call. System call failures are turned into Win32
 * codes by ErrorFromErrno.
 */
#include "platform/com/class_registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/executable_folder.h"
#include "platform/folders.h"

namespace korvo::com {

namespace {

constexpr char kRegistryUnderData[] = "/korvo/registry";

LONG ErrorFromErrno(int err, LONG fallback) {
    switch (err) {
        case EACCES:
        case EPERM:
        case EROFS:
            return ERROR_ACCESS_DENIED;
        case ENOENT:
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case ENOSPC:
        case EDQUOT:
            return ERROR_DISK_FULL;
        case ENOMEM:
            return ERROR_OUTOFMEMORY;
        default:
            return fallback;
    }
}

// "/a/registry" gives "/a", "/registry" gives "/", and a bare "registry" gives ".", so the result
// can always be used as a folder.
std::string DirName(const std::string& path) {
    const size_t cut = path.rfind('/');
    if (cut == std::string::npos) return ".";
    return cut == 0 ? "/" : path.substr(0, cut);
}

LONG ReadWhole(int fd, std::string* out) {
    out->clear();
    char chunk[8192];
    for (;;) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n == 0) return ERROR_SUCCESS;
        if (n < 0) {
            if (errno == EINTR) continue;
            return ErrorFromErrno(errno, ERROR_READ_FAULT);
        }
        out->append(chunk, static_cast<size_t>(n));
    }
}

// write may accept only part of the data, so each round resumes at `done`. An interrupted call is
// repeated without moving it.
LONG WriteWhole(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return ErrorFromErrno(errno, ERROR_WRITE_FAULT);
        }
        done += static_cast<size_t>(n);
    }
    return ERROR_SUCCESS;
}

// Writes `data` beside `file` and renames it over `file`.
LONG ReplaceFile(const std::string& file, const std::string& data) {
    // The temporary file shares the folder of `file` because rename cannot cross file systems.
    // mkostemp overwrites the X's in place, so `temp` holds the real name afterwards.
    std::string temp = file + ".XXXXXX";
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return ErrorFromErrno(errno, ERROR_WRITE_FAULT);
    // mkostemp makes the file private, but a registry is read by everyone it
    // serves (the install-time one by every user): keep the old file's mode.
    struct stat old {};
    // The mask drops the file type bits that st_mode also carries; 0644 serves the first write,
    // when there is no old file. Setting the mode before the rename means the new content never
    // appears under the final name with the private mode.
    fchmod(fd, stat(file.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
    LONG rc = WriteWhole(fd, data);
    // The data is flushed before the rename, so that after a crash the final name does not point
    // at content that never reached the disk. Later steps run only while rc is still a success,
    // apart from close, which must happen on every path and keeps the first error.
    if (rc == ERROR_SUCCESS && fsync(fd) != 0) rc = ErrorFromErrno(errno, ERROR_WRITE_FAULT);
    if (close(fd) != 0 && rc == ERROR_SUCCESS) rc = ErrorFromErrno(errno, ERROR_WRITE_FAULT);
    if (rc == ERROR_SUCCESS && rename(temp.c_str(), file.c_str()) != 0) {
        rc = ErrorFromErrno(errno, ERROR_WRITE_FAULT);
    }
    if (rc != ERROR_SUCCESS) unlink(temp.c_str());
    return rc;
}

LONG LoadFile(const std::string& file, RegistryTree* tree) {
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // No file yet is an empty registry.
        if (errno == ENOENT) {
            *tree = RegistryTree{};
            return ERROR_SUCCESS;
        }
        return ErrorFromErrno(errno, ERROR_READ_FAULT);
    }
    std::string text;
    const LONG rc = ReadWhole(fd, &text);
    close(fd);
    if (rc != ERROR_SUCCESS) return rc;
    // Text that does not parse yields ERROR_BADDB, which callers can tell apart from a missing
    // file.
    return RegistryTree::Parse(text, tree);
}

// Holds an exclusive flock for its lifetime.
class FileLock {
  public:
    // The lock sits on a companion file because ReplaceFile puts a new file under the registry's
    // name, and a lock on the old one would no longer exclude anybody. flock belongs to the open
    // file, so two threads that each build a FileLock also exclude each other. Callers must check
    // error() before relying on the lock.
    explicit FileLock(const std::string& path) {
        fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) {
            error_ = ErrorFromErrno(errno, ERROR_ACCESS_DENIED);
            return;
        }
        while (flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                error_ = ErrorFromErrno(errno, ERROR_ACCESS_DENIED);
                return;
            }
        }
    }
    ~FileLock() {
        // Closing the descriptor releases the lock; the lock file itself stays in place for the
        // next writer.
        if (fd_ >= 0) close(fd_);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    LONG error() const { return error_; }

  private:
    int fd_ = -1;
    LONG error_ = ERROR_SUCCESS;
};

}  // namespace

std::string ClassRegistry::DefaultPath() {
    if (const char* env = std::getenv("KORVO_REGISTRY"); env != nullptr && env[0] != '\0') {
        return env;
    }
    return korvo::platform::DataHome() + kRegistryUnderData;
}

namespace {

// The build's registry, for programs of that build only: an installed copy
// must never reach back into the tree it was built in.
std::string BuildTreeRegistry() {
#ifdef KORVO_BUILD_TREE
    const std::string tree = KORVO_BUILD_TREE;
    const std::string program = korvo::platform::ExecutableFolder() + "/";
    // Both sides end in a slash, so a tree "/b/tree" matches programs in "/b/tree" and
    // "/b/tree/bin" but not in "/b/tree2".
    if (program.rfind(tree + "/", 0) == 0) return tree + "/registry";
#endif
    return "";
}

// Skips empty paths, which mean "no such registry", and repeats, so a file reachable by two routes
// keeps its earliest place in the search order.
void AppendOnce(std::vector<std::string>* paths, const std::string& path) {
    if (!path.empty() && std::find(paths->begin(), paths->end(), path) == paths->end()) {
        paths->push_back(path);
    }
}

}  // namespace

std::string ClassRegistry::InstalledPath() {
    const std::string share = korvo::platform::PrefixDataFolder();
    // The empty case is kept apart, since appending to "" would name "/korvo/registry" at the
    // root.
    return share.empty() ? "" : share + kRegistryUnderData;
}

std::vector<std::string> ClassRegistry::LookupPaths() {
    std::vector<std::string> paths{DefaultPath()};
    if (const char* env = std::getenv("KORVO_REGISTRY"); env != nullptr && env[0] != '\0') {
        return paths;
    }
    AppendOnce(&paths, BuildTreeRegistry());
    AppendOnce(&paths, InstalledPath());
    for (const std::string& folder : korvo::platform::DataDirs()) {
        AppendOnce(&paths, folder + kRegistryUnderData);
    }
    return paths;
}

// Takes no lock: the rename in ReplaceFile leaves either the old or the new file to open. This
// also lets it read registries in folders where the user cannot create a lock file.
LONG ClassRegistry::Read(RegistryTree* tree) const {
    return LoadFile(file_, tree);
}

// `change` must not update the same registry through this class: that would open the lock file
// again and wait forever for the lock already held here.
LONG ClassRegistry::Update(const std::function<LONG(RegistryTree&)>& change) {
    if (!korvo::platform::MakeFolders(DirName(file_)))
        return ErrorFromErrno(errno, ERROR_PATH_NOT_FOUND);
    // The folder has to exist before the lock file can be created in it, and the load must come
    // after locking, or another writer's change could be overwritten.
    FileLock lock(file_ + ".lock");
    if (lock.error() != ERROR_SUCCESS) return lock.error();
    RegistryTree tree;
    // A damaged file stops the update here with ERROR_BADDB, so it is not replaced by a nearly
    // empty one.
    if (const LONG rc = LoadFile(file_, &tree); rc != ERROR_SUCCESS) return rc;
    if (const LONG rc = change(tree); rc != ERROR_SUCCESS) return rc;
    return ReplaceFile(file_, tree.Serialize());
}

LONG ClassRegistry::CreateKey(std::string_view key) {
    // Checked before Update so that a bad path creates no folder or lock file.
    if (!RegistryTree::IsValidKeyPath(key)) return ERROR_INVALID_PARAMETER;
    return Update([&](RegistryTree& t) { return t.CreateKey(key); });
}

LONG ClassRegistry::OpenKey(std::string_view key) const {
    RegistryTree tree;
    if (const LONG rc = Read(&tree); rc != ERROR_SUCCESS) return rc;
    return tree.HasKey(key) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

LONG ClassRegistry::SetValue(std::string_view key, std::string_view name, std::string_view value) {
    return Update([&](RegistryTree& t) { return t.SetValue(key, name, value); });
}

LONG ClassRegistry::QueryValue(std::string_view key, std::string_view name,
                               std::string* value) const {
    RegistryTree tree;
    if (const LONG rc = Read(&tree); rc != ERROR_SUCCESS) return rc;
    return tree.QueryValue(key, name, value);
}

LONG ClassRegistry::DeleteValue(std::string_view key, std::string_view name) {
    return Update([&](RegistryTree& t) { return t.DeleteValue(key, name); });
}

LONG ClassRegistry::DeleteKey(std::string_view key) {
    return Update([&](RegistryTree& t) { return t.DeleteKey(key); });
}

LONG ClassRegistry::DeleteTree(std::string_view key) {
    // The whole subtree goes in one update, so readers see either all of it or none.
    return Update([&](RegistryTree& t) { return t.DeleteTree(key); });
}

LONG ClassRegistry::EnumSubKeys(std::string_view key, std::vector<std::string>* names) const {
    RegistryTree tree;
    if (const LONG rc = Read(&tree); rc != ERROR_SUCCESS) return rc;
    return tree.EnumSubKeys(key, names);
}

}  // namespace korvo::com
