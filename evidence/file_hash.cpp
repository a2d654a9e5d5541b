/*
 * Computes a file's size and SHA-256 in one pass, reading it in chunks so that memory use does not
 * grow with the file. HashFile opens the path and lends the descriptor to HashDescriptor, which
 * does the work and leaves closing to its caller. `digest` is filled only on success.
 */
#include "evidence/file_hash.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <memory>

namespace korvo::evidence {
namespace {

constexpr std::size_t kChunk = 1 << 16;

struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// Two lowercase digits per byte, high half first: 0xaf becomes "af".
std::string Hex(const unsigned char* bytes, unsigned int length) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(length * 2u);
    for (unsigned int i = 0; i < length; ++i) {
        text.push_back(kDigits[bytes[i] >> 4]);
        text.push_back(kDigits[bytes[i] & 0x0f]);
    }
    return text;
}

}  // namespace

// Hashes from the descriptor's current offset to the end, so the caller must have it at the start
// to cover the whole file.
int HashDescriptor(int fd, FileDigest& digest, const HashProgress& progress) {
    std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        return kEvidenceHashFailed;
    std::array<unsigned char, kChunk> chunk;
    std::uint64_t total = 0;
    for (;;) {
        const ssize_t got = read(fd, chunk.data(), chunk.size());
        // A signal during the read is no failure; the same read is tried again.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return kEvidenceCannotRead;
        if (got == 0) break;
        if (EVP_DigestUpdate(context.get(), chunk.data(), static_cast<std::size_t>(got)) != 1)
            return kEvidenceHashFailed;
        total += static_cast<std::uint64_t>(got);
        // Called after each chunk with the bytes so far; returning false stops the work.
        if (progress && !progress(total)) return kEvidenceCancelled;
    }
    std::array<unsigned char, EVP_MAX_MD_SIZE> value;
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), value.data(), &length) != 1) return kEvidenceHashFailed;
    digest.size = total;
    digest.sha256 = Hex(value.data(), length);
    return kEvidenceOk;
}

int HashFile(const std::string& path, FileDigest& digest, const HashProgress& progress) {
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return kEvidenceCannotRead;
    const int result = HashDescriptor(fd, digest, progress);
    close(fd);
    return result;
}

}  // namespace korvo::evidence
