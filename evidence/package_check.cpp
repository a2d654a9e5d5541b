/*
 * Compares the outputs listed in a package's manifest with the files on disk. The manifest is read
 * first, and a failure there ends the check; after that, trouble with an output becomes an entry
 * in the report and the loop goes on. Each output is opened relative to one descriptor of the
 * folder, confirmed to be a regular file, hashed, and compared by size and then by digest, giving
 * at most one problem per output.
 */
#include "evidence/package_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "evidence/file_hash.h"

namespace korvo::evidence {
namespace {

// Opens `name` below the folder open at `root` one part at a time,
// following no symbolic link, so that a link planted in the package cannot
// send the check outside it. -1 with errno set on failure.
int OpenBelow(int root, const std::string& name) {
    // Works on a duplicate because the loop closes `dir` at each step, while `root` stays the
    // caller's for the next output.
    int dir = dup(root);
    std::size_t begin = 0;
    while (dir >= 0) {
        const std::size_t slash = name.find('/', begin);
        const bool last = slash == std::string::npos;
        const std::string part = name.substr(begin, last ? std::string::npos : slash - begin);
        // O_NOFOLLOW guards just the last part of a path, which is why each part gets its own
        // openat. For "a/b.wav" the first pass opens a as a directory, the second b.wav inside it.
        const int flags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | (last ? 0 : O_DIRECTORY);
        const int next = openat(dir, part.c_str(), flags);
        // close may overwrite errno, which NotThere needs to choose its wording.
        const int saved = errno;
        close(dir);
        errno = saved;
        if (last || next < 0) return next;
        dir = next;
        begin = slash + 1;
    }
    return -1;
}

PackageProblem NotThere(const std::string& name, int error) {
    if (error == EACCES || error == EIO)
        return {name, PackageProblem::Kind::Unreadable, "cannot be opened"};
    const bool absent = error == ENOENT || error == ENOTDIR;
    return {name, PackageProblem::Kind::Missing,
            absent ? "no such file" : "not a plain file inside the folder"};
}

void CheckOutput(int root, const ManifestFile& listed, std::vector<PackageProblem>& problems) {
    const int fd = OpenBelow(root, listed.name);
    if (fd < 0) {
        problems.push_back(NotThere(listed.name, errno));
        return;
    }
    struct stat facts {};
    if (fstat(fd, &facts) != 0 || !S_ISREG(facts.st_mode)) {
        close(fd);
        problems.push_back(NotThere(listed.name, ELOOP));
        return;
    }
    FileDigest found;
    const int hashed = HashDescriptor(fd, found);
    close(fd);
    if (hashed != kEvidenceOk) {
        problems.push_back(
            {listed.name, PackageProblem::Kind::Unreadable, EvidenceResultText(hashed)});
        return;
    }
    // A differing size already proves a change, so the digests are compared only when the sizes
    // agree.
    if (found.size != listed.size) {
        problems.push_back(
            {listed.name, PackageProblem::Kind::Changed,
             std::to_string(found.size) + " bytes, listed " + std::to_string(listed.size)});
    } else if (found.sha256 != listed.sha256) {
        problems.push_back({listed.name, PackageProblem::Kind::Changed,
                            "SHA-256 " + found.sha256 + ", listed " + listed.sha256});
    }
}

}  // namespace

int CheckPackage(const std::string& folder, PackageReport& report) {
    // Clears results of an earlier check, so a reused report doesn't carry old problems over.
    report = PackageReport{};
    const int read = ReadManifest(folder + "/" + kManifestFileName, report.manifest);
    if (read != kEvidenceOk) return read;
    const int root = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root < 0) return kEvidenceCannotRead;
    for (const ManifestFile& listed : report.manifest.outputs)
        CheckOutput(root, listed, report.problems);
    close(root);
    return kEvidenceOk;
}

const char* ProblemWord(PackageProblem::Kind kind) {
    switch (kind) {
        case PackageProblem::Kind::Missing:
            return "missing";
        case PackageProblem::Kind::Changed:
            return "changed";
        case PackageProblem::Kind::Unreadable:
            return "unreadable";
    }
    return "problem";
}

}  // namespace korvo::evidence
