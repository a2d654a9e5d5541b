/*
 * Recognises an ASF file by its first 16 bytes and reads a 64-bit duration from a fixed place in
 * the header. Each query opens and closes the file by itself, so no state is shared between calls.
 */
#include "player/playback/container_header.h"

#include <array>
#include <cstdio>
#include <memory>

namespace korvo::playback {
namespace {

// {75B22630-668E-11CF-A6D9-00AA0062CE6C} in file byte order.
constexpr std::array<unsigned char, 16> kAsfHeaderId = {
    0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11, 0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
constexpr long kDurationOffset = 102;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

bool ReadAt(const std::string& path, long offset, unsigned char* out, std::size_t count) {
    File file(std::fopen(path.c_str(), "rb"));
    if (!file || std::fseek(file.get(), offset, SEEK_SET) != 0) return false;
    // A file that ends too early counts as a failure, though `out` may already be partly filled.
    return std::fread(out, 1, count, file.get()) == count;
}

}  // namespace

bool IsAsfFile(const std::string& path) {
    std::array<unsigned char, 16> id{};
    return ReadAt(path, 0, id.data(), id.size()) && id == kAsfHeaderId;
}

// The file id is not checked here, and `units` is written only on success.
bool ReadHeaderDuration(const std::string& path, std::int64_t& units) {
    unsigned char bytes[8];
    if (!ReadAt(path, kDurationOffset, bytes, sizeof bytes)) return false;
    std::uint64_t value = 0;
    // The lowest byte comes first in the file, so the value is built from the last byte down: 10
    // 27 followed by six zero bytes gives 0x2710, or 10000.
    for (int i = 7; i >= 0; --i) value = (value << 8) | bytes[i];
    units = static_cast<std::int64_t>(value);
    return true;
}

}  // namespace korvo::playback
