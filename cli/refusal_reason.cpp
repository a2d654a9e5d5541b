/*
 * Turns a refusal into one sentence for the user. RefusalReason picks one of two paths by
 * `at_open`: a refused open is explained by looking at the recording again on disk, a refused
 * split or check from the statistics the library left. An empty string means there is no reason to
 * add, and it passes through each layer unchanged, so PrintRefusalReason stays silent and the
 * caller's line with the code's name stands alone.
 */
#include "cli/refusal_reason.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "splitter/read/kvx.h"

namespace kvxsplit {
namespace {

constexpr int kGuidSize = 16;

// Declared apart from its definition because GCC takes the format attribute on a declaration only;
// with it the compiler checks the arguments against the format string.
std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...) {
    // Longer text is cut to 511 bytes and still ends in a terminator, so a very long path can cost
    // the end of the message.
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// What is wrong with the file as a file: it cannot be opened or read, it is
// empty, or it does not begin as a recording does. "" when none of these.
std::string FileProblem(const std::string& path, int64_t* size) {
    // The checks run from the most basic to the most specific and the first that fails gives the
    // message. A file of 10 bytes passes the test for emptiness, but `got` is 10, less than 16, so
    // it is reported as no recording without its GUID being compared. `size` is left untouched
    // when the open itself fails.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return path + ": " + std::strerror(errno);
    struct stat st {};
    uint8_t head[kGuidSize] = {};
    std::string problem;
    ssize_t got = 0;
    if (fstat(fd, &st) != 0)
        problem = path + ": " + std::strerror(errno);
    else if (S_ISDIR(st.st_mode))
        problem = path + ": " + std::strerror(EISDIR);
    else if (st.st_size == 0)
        problem = path + ": the file is empty";
    else if ((got = read(fd, head, sizeof head)) < 0)
        problem = path + ": " + std::strerror(errno);
    else if (got < kGuidSize || kvx_guid_kind(kvx_get_guid(head)) != KVX_GUID_HEADER)
        problem = path + ": not a recording: it does not start with an ASF header";
    *size = st.st_size;
    close(fd);
    return problem;
}

// The channel byte, when it is what kvx_open_recording refused.
std::string ChannelByteProblem(const std::string& path) {
    // Runs the check again on a handle of its own. Anything but KVX_ERROR_INVALID_VALUE, even a
    // failed open, gives no reason, so the byte is blamed only when this check refuses it.
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return "";
    kvx_channel_byte byte{};
    const int rc = kvx_check_channel_byte(f, &byte);
    std::fclose(f);
    if (rc != KVX_ERROR_INVALID_VALUE) return "";
    return Printf(
        "%s: the channel byte is not one the recorder writes (0x%02X at byte 649; "
        "its low nibble must be 0 to 3 for the channel that owns the sound, or 4)",
        path.c_str(), byte.raw);
}

// Problems of the file itself come first, because they explain a refusal better than the library's
// code does. Past that point the file has opened and begins with an ASF header, so
// KVX_ERROR_FAIL_OPEN_FILE leaves the channel byte to look at.
std::string OpenProblem(const Refusal& r) {
    int64_t size = 0;
    std::string problem = FileProblem(r.recording, &size);
    if (!problem.empty()) return problem;
    if (r.code == KVX_ERROR_FAIL_OPEN_FILE) return ChannelByteProblem(r.recording);
    if (r.code == KVX_ERROR_EOF)
        return Printf("%s: the file ends inside its header, after %" PRId64 " bytes",
                      r.recording.c_str(), size);
    return r.recording + ": the recording's header is damaged";
}

// A `write_errno` of 0 means there is no system error to quote, so no reason is given.
std::string WriteProblem(const kvx_split_stats& stats, const char* verb) {
    if (stats.write_errno == 0) return "";
    return Printf("cannot %s %s: %s", verb, stats.write_failed_path,
                  std::strerror(stats.write_errno));
}

std::string SplitProblem(const Refusal& r, const kvx_split_stats& stats) {
    const char* path = r.recording.c_str();
    switch (r.code) {
        case KVX_FAILURE:
            return WriteProblem(stats, "make");
        case KVX_ERROR_WRITE:
            return WriteProblem(stats, "write");
        // For these the code's name, which the split prints after the reason, says enough.
        case KVX_ERROR_CANCELLED:
        case KVX_ERROR_OUTOFMEM:
        case KVX_ERROR_PATH_TOO_LONG:
        case KVX_ERROR_BUSY:
            return "";
        case KVX_ERROR_EOF:
            if (r.declared_packets == 0)
                return Printf("%s: the recording ends after %" PRIu64 " packets", path,
                              stats.packets);
            return Printf("%s: the recording ends after %" PRIu64 " of %" PRIu64 " packets", path,
                          stats.packets, r.declared_packets);
        // `stats.packets` counts the packets already done, so the one that failed is the next:
        // with 151 done of 410, the file ending reads "after 151 of 410 packets", a read error
        // "packet 152".
        case KVX_ERROR_READ:
            return Printf("%s: packet %" PRIu64 " cannot be read", path, stats.packets + 1);
        default:
            // Packets are counted from 1 for the user.
            if (r.declared_packets == 0)
                return Printf("%s: packet %" PRIu64 " is damaged", path, stats.packets + 1);
            return Printf("%s: packet %" PRIu64 " of %" PRIu64 " is damaged", path,
                          stats.packets + 1, r.declared_packets);
    }
}

}  // namespace

std::string RefusalReason(const Refusal& refusal, const kvx_split_stats& stats) {
    if (refusal.code == KVX_SUCCESS) return "";
    return refusal.at_open ? OpenProblem(refusal) : SplitProblem(refusal, stats);
}

void PrintRefusalReason(const std::string& reason) {
    if (!reason.empty()) std::fprintf(stderr, "kvxsplit: %s\n", reason.c_str());
}

}  // namespace kvxsplit
