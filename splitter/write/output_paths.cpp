/*
 * Derives the recording's base name and formats each slot's path, which uses that name only in
 * AV-sync mode.
 */
#include "splitter/write/output_paths.h"

#include <cstdio>
#include <cstring>

namespace kvx_write_detail {

std::string BaseName(const char* input_path) {
    if (input_path == nullptr) return {};
    const char* slash = std::strrchr(input_path, '/');
    std::string name = slash ? slash + 1 : input_path;
    // "rec01.kvx" gives "rec01"; a name of four characters or fewer becomes empty instead of
    // underflowing the length.
    name.resize(name.size() > 4 ? name.size() - 4 : 0);
    return name;
}

bool ChannelFilePath(const char* folder, const std::string& base_name, int slot, bool av_sync,
                     std::string* path) {
    char buffer[kMaxPath];
    int n;
    if (av_sync)
        n = std::snprintf(buffer, sizeof buffer, "%s/%s_Video%d.asf", folder, base_name.c_str(),
                          slot);
    else if (slot == 0)
        n = std::snprintf(buffer, sizeof buffer, "%s/Audio%d.wav", folder, 1);
    else
        n = std::snprintf(buffer, sizeof buffer, "%s/Video%d.kvx", folder, slot);
    // snprintf returns the full length wanted without the terminator, so 259 still fits and 260 is
    // already cut.
    if (n < 0 || static_cast<size_t>(n) >= sizeof buffer) {
        path->clear();
        return false;
    }
    path->assign(buffer, static_cast<size_t>(n));
    return true;
}

}  // namespace kvx_write_detail
