// SHA-256 of a file's bytes through OpenSSL's EVP interface, read in
// bounded chunks so that a recording of any size costs a fixed amount of
// memory.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "evidence/evidence_result.h"

namespace korvo::evidence {

// Told the bytes hashed so far after each chunk; false stops the hash
// (kEvidenceCancelled).
using HashProgress = std::function<bool(std::uint64_t bytesDone)>;

struct FileDigest {
    std::uint64_t size = 0;
    std::string sha256;  // 64 lower-case hex digits
};

// Hashes the file open at `fd` from its current offset to its end; the
// descriptor stays open.
int HashDescriptor(int fd, FileDigest& digest, const HashProgress& progress = {});

// Opens `path` for reading (following no link in its last part) and hashes
// it.
int HashFile(const std::string& path, FileDigest& digest, const HashProgress& progress = {});

}  // namespace korvo::evidence
