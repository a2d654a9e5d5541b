/*
 * Reads fixed positions of a file with plain C file calls. Each question opens the file anew
 * through ReadAt and closes it on return, so no state is kept between calls.
 */
#include "player/playback/sources/container_header.h"

#include <array>
#include <cstdio>
#include <memory>

#include "splitter/read/kvx_container_layout.h"

namespace korvo::playback {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// A short read counts as failure, so a file that ends inside the range is refused.
bool ReadAt(const std::string& path, long offset, unsigned char* out, std::size_t count) {
    File file(std::fopen(path.c_str(), "rb"));
    if (!file || std::fseek(file.get(), offset, SEEK_SET) != 0) return false;
    return std::fread(out, 1, count, file.get()) == count;
}

}  // namespace

bool IsAsfFile(const std::string& path) {
    std::array<unsigned char, 16> id{};
    return ReadAt(path, 0, id.data(), id.size()) && id == kvx_layout::kHeaderObjectId;
}

bool ReadHeaderDuration(const std::string& path, std::int64_t& units) {
    unsigned char bytes[8];
    if (!ReadAt(path, static_cast<long>(kvx_layout::kSendDurationOffset), bytes, sizeof bytes))
        return false;
    std::uint64_t value = 0;
    // Runs from the last byte to the first, so byte 0 ends up lowest: 10 27 00 ... gives 0x2710,
    // or 10000 units, which is 1 ms.
    for (int i = 7; i >= 0; --i) value = (value << 8) | bytes[i];
    units = static_cast<std::int64_t>(value);
    return true;
}

}  // namespace korvo::playback
