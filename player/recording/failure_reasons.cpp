/*
 * Turns splitter codes, errno values and the first bytes of a file into short sentences for the
 * details of a message box. The functions share no state and can be called in any order.
 * RecordingStartReason looks at the file itself; when it returns an empty string, SplitRunner::Run
 * falls back to OpenCodeReason. SplitCodeReason also draws on the split's statistics.
 */
#include "player/recording/failure_reasons.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "splitter/read/kvx_guid.h"
#include "splitter/read/kvx_result.h"
#include "splitter/write/kvx_split.h"

namespace korvo::recording {
namespace {

// unique_ptr calls its deleter only for a non-null pointer, so a failed fopen does not reach
// fclose.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

constexpr std::size_t kGuidSize = 16;

}  // namespace

std::string SystemReason(int error) {
    char buffer[256] = {};
    // The GNU variant may return a static string instead of filling buffer.
    const char* text = strerror_r(error, buffer, sizeof buffer);
    // Returned as a std::string copy because text may point into the local buffer.
    return text != nullptr ? std::string(text) : std::string(buffer);
}

std::string RecordingStartReason(const std::string& path) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) return SystemReason(errno);
    struct stat info {};
    // Tested before the read so that an empty file gets its own text; a file of 10 bytes passes
    // here and fails the length test below.
    if (::fstat(::fileno(file.get()), &info) == 0 && info.st_size == 0) return "The file is empty";
    unsigned char start[kGuidSize] = {};
    const std::size_t read = std::fread(start, 1, kGuidSize, file.get());
    // The length comes first, so a partly filled array is not judged as a GUID.
    if (read < kGuidSize || kvx_guid_kind(kvx_get_guid(start)) != KVX_GUID_HEADER)
        return "This is not a recording: it does not start with an ASF header";
    return "";
}

std::string OpenCodeReason(int code) {
    switch (code) {
        case KVX_ERROR_FAIL_OPEN_FILE:
            return "The file could not be opened for reading";
        case KVX_ERROR_EOF:
            return "The file ends inside the recording's header";
        case KVX_ERROR_READ:
            return "The file could not be read";
        case KVX_ERROR_INVALID_OBJECT:
        case KVX_ERROR_INVALID_OBJECT_SIZE:
            return "The recording's header holds an object of a wrong kind or size";
        case KVX_ERROR_INVALID_VALUE:
        case KVX_ERROR_INVALID_LENGTH:
            return "The recording's header holds a value out of range";
        case KVX_ERROR_INVALID_PACKET_SIZE:
            return "The header gives a packet size the player cannot read";
        case KVX_ERROR_INVALID_STREAM_NUMBER:
            return "The header names a stream the recorder never writes";
        case KVX_ERROR_OUTOFMEM:
            return "There was not enough memory to read the header";
        default:
            // A code without a sentence of its own keeps its number, the only clue the details
            // then give.
            return "The splitter refused the recording's header (code " + std::to_string(code) +
                   ")";
    }
}

std::string SplitCodeReason(int code, const kvx_split_stats* stats,
                            unsigned long long declaredPackets) {
    // Null stats count as nothing split, so the texts below then speak of 0 packets or of packet
    // 1.
    const unsigned long long split = stats != nullptr ? stats->packets : 0;
    switch (code) {
        case KVX_ERROR_EOF:
            // With 120 split and 500 declared the text says "120 of 500 packets"; a declared count
            // of 0 is no total, so it is left out.
            if (declaredPackets != 0)
                return "The recording ends after " + std::to_string(split) + " of " +
                       std::to_string(declaredPackets) + " packets";
            return "The recording ends after " + std::to_string(split) + " packets";
        case KVX_ERROR_WRITE:
            if (stats != nullptr && stats->write_errno != 0)
                return SystemReason(stats->write_errno);
            return "A channel file could not be written";
        case KVX_ERROR_READ:
            return "The file could not be read";
        case KVX_ERROR_INVALID_PACKET_SIZE:
        case KVX_ERROR_INVALID_MULTIPAYLOAD_SIZE:
        case KVX_ERROR_INVALID_LENGTH:
        case KVX_ERROR_INVALID_PAYLOAD_HEADER:
        case KVX_ERROR_INVALID_STREAM_NUMBER:
            // split counts the packets already done, so the one that failed is the next: 41 split
            // names packet 42.
            return "Packet " + std::to_string(split + 1) + " of the recording is damaged";
        default:
            return "The split stopped at packet " + std::to_string(split + 1) + " (code " +
                   std::to_string(code) + ")";
    }
}

std::string FileFailureDetails(const std::string& path, const std::string& reason) {
    return "File: " + path + "\nReason: " + reason;
}

}  // namespace korvo::recording
