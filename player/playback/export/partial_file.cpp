/*
 * Claim makes an empty file whose path the writer then fills, and either Keep renames it or
 * Discard removes it. A non-empty m_path means there is a file still to settle, which is what the
 * destructor relies on.
 */
#include "player/playback/export/partial_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace korvo::playback {
namespace {

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

PartialFile::~PartialFile() {
    Discard();
}

bool PartialFile::Claim(const std::string& target, std::string& error) {
    Discard();
    const std::string folder = FolderOf(target);
    // The same folder keeps the rename within one file system, which rename() needs.
    std::string pattern = folder + "/." + NameOf(target) + ".part-XXXXXX";
    // mkstemp writes the chosen name over the X's, so it needs a writable, terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        error = "no file can be made in " + folder + ": " + std::strerror(errno);
        return false;
    }
    // mkstemp creates the file readable by its owner alone.
    fchmod(fd, 0644);  // a file to hand on, not a private one
    close(fd);
    m_path = name.data();
    m_target = target;
    return true;
}

bool PartialFile::Keep(std::string& error) {
    if (m_path.empty()) {
        error = "the file was not written";
        return false;
    }
    if (std::rename(m_path.c_str(), m_target.c_str()) != 0) {
        error = "the file could not be renamed to " + m_target + ": " + std::strerror(errno);
        // Comes after the message is built, since removing the file may change errno.
        Discard();
        return false;
    }
    // Leaves Discard nothing to remove.
    m_path.clear();
    return true;
}

void PartialFile::Discard() {
    if (!m_path.empty()) std::remove(m_path.c_str());
    m_path.clear();
}

}  // namespace korvo::playback
