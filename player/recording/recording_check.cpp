/*
 * Decides whether a path may go on to the splitter, and words the splitter's codes for the user.
 * CheckRecordingFile tests the name, then that the path opens as a regular file, then the sound
 * channel byte, and returns at the first test that fails with a message and a reason filled in.
 * The two message functions are plain lookups from a code to a text, one for opening and one for
 * splitting; SplitRunner::Run picks between them by the step that failed.
 */
#include "player/recording/recording_check.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <cstdio>
#include <memory>

#include "player/recording/failure_reasons.h"
#include "splitter/read/kvx_file.h"
#include "splitter/read/kvx_result.h"

namespace korvo::recording {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Works on its own copy, so the caller's path keeps its case for fopen. The lambda takes unsigned
// char because toupper is undefined for negative values, which a plain char can hold for bytes of
// a UTF-8 name.
std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// Puts the code's name into the fixed wording: KVX_ERROR_EOF gives "The KVX File Parse Error
// (KVX_ERROR_EOF).....".
std::string ParseError(const char* name) {
    return std::string("The KVX File Parse Error (") + name + ").....";
}

}  // namespace

FileCheck CheckRecordingFile(const std::string& path) {
    FileCheck check;
    const std::string upper = Upper(path);
    if (upper.find(".KVX") == std::string::npos && upper.find(".ASF") == std::string::npos) {
        check.message = "Not supported file format !!!";
        check.reason = "The name holds neither .kvx nor .asf";
        check.exclamation = true;
        return check;
    }
    // A folder opens for reading on Linux, but only a file is a recording.
    struct stat info {};
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    // Saved at once, because later calls may overwrite errno before the reason is built. It means
    // something only when file is null.
    const int openError = errno;
    // The order matters: fileno needs an open file, and st_mode is read only after fstat has
    // filled info.
    if (!file || ::fstat(::fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode)) {
        check.message = "Failed to open the file to read, please check it !";
        if (!file) check.reason = SystemReason(openError);
        else if (S_ISDIR(info.st_mode)) check.reason = "This is a folder, not a file";
        else check.reason = "This is not a regular file";
        return check;
    }
    // The splitter's own check: a file shorter than the byte reads as
    // channel 0, and the split then refuses the short file with its own code.
    kvx_channel_byte byte{};
    const int result = kvx_check_channel_byte(file.get(), &byte);
    // Set before the verdict, so a refused file also reports the channel number that was found.
    check.audioChannel = byte.definition;
    // Only a channel number out of range refuses the file here. Any other result passes with ok
    // set, and a problem with the content shows up when the splitter opens or splits the
    // recording.
    if (result == KVX_ERROR_INVALID_VALUE) {
        check.message = kvx_channel_definition_message;
        check.reason = "The sound channel byte names channel " + std::to_string(byte.definition) +
                       "; a recording has channels 0 to 4";
        return check;
    }
    check.ok = true;
    return check;
}

std::string OpenFailureMessage(int code) {
    switch (code) {
        case KVX_ERROR_FAIL_OPEN_FILE: return ParseError("KVX_ERROR_FAIL_OPEN_FILE");
        case KVX_ERROR_INVALID_PACKET_SIZE: return ParseError("KVX_ERROR_INVALID_PACKET_SIZE");
        case KVX_ERROR_INVALID_MULTIPAYLOAD_SIZE:
            return ParseError("KVX_ERROR_INVALID_MULTIPAYLOAD_SIZE");
        case KVX_ERROR_INVALID_STREAM_NUMBER: return ParseError("KVX_ERROR_INVALID_STREAM_NUMBER");
        case KVX_ERROR_INVALID_PAYLOAD_COUNT: return ParseError("KVX_ERROR_INVALID_PAYLOAD_COUNT");
        case KVX_ERROR_INVALID_PAYLOAD_HEADER:
            return ParseError("KVX_ERROR_INVALID_PAYLOAD_HEADER");
        // Codes such as KVX_ERROR_EOF have no case here and get this general text; Run adds a
        // reason that tells them apart.
        default: return "The KVX File Parse Error (?].....";
    }
}

std::string SplitFailureMessage(int code) {
    switch (code) {
        case KVX_ERROR_INVALID_PAYLOAD_HEADER:
            return ParseError("KVX_ERROR_INVALID_PAYLOAD_HEADER");
        case KVX_ERROR_INVALID_PAYLOAD_COUNT: return ParseError("KVX_ERROR_INVALID_PAYLOAD_COUNT");
        case KVX_ERROR_INVALID_STREAM_NUMBER: return ParseError("KVX_ERROR_INVALID_STREAM_NUMBER");
        case KVX_ERROR_INVALID_MULTIPAYLOAD_SIZE:
            return ParseError("KVX_ERROR_INVALID_MULTIPAYLOAD_SIZE");
        case KVX_ERROR_INVALID_PACKET_SIZE: return ParseError("KVX_ERROR_INVALID_PACKET_SIZE");
        case KVX_ERROR_FAIL_OPEN_FILE: return ParseError("KVX_ERROR_FAIL_OPEN_FILE");
        case KVX_ERROR_INVALID_OBJECT_SIZE: return ParseError("KVX_ERROR_INVALID_OBJECT_SIZE");
        case KVX_ERROR_INVALID_OBJECT: return ParseError("KVX_ERROR_INVALID_OBJECT");
        case KVX_ERROR_INVALID_VALUE: return ParseError("KVX_ERROR_INVALID_VALUE");
        case KVX_ERROR_INVALID_LENGTH: return ParseError("KVX_ERROR_INVALID_LENGTH");
        // Both codes show the same name to the user. A read failure can still be told from the
        // reason, where SplitCodeReason has a sentence for it.
        case KVX_ERROR_READ:
        case KVX_ERROR_INTERNAL: return ParseError("KVX_ERROR_INTERNAL");
        case KVX_ERROR_EOF: return ParseError("KVX_ERROR_EOF");
        case KVX_ERROR_NEEDS_BYTES: return ParseError("KVX_ERROR_NEEDS_BYTES");
        case KVX_ERROR_OUTOFMEM: return ParseError("KVX_ERROR_OUTOFMEM");
        // Not a parse error: the user must learn that the disk refused the
        // channel files, and why the recording plays as one picture.
        case KVX_ERROR_WRITE:
            return "The channel files could not be written (KVX_ERROR_WRITE): the disk may be "
                   "full or the files too large. The recording plays from its own file.";
        default: return "The KVX File Parse Error ( ? ).....";
    }
}

}  // namespace korvo::recording
