#include "cli/output_folder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace kvxsplit {

namespace fs = std::filesystem;

bool OutputFolder::Prepare(const std::string& path) {
    path_ = path;
    while (path_.size() > 1 && path_.back() == '/') path_.pop_back();
    std::error_code ec;
    made_.clear();
    for (fs::path p = path_; !p.empty() && !fs::exists(p, ec); p = p.parent_path()) {
        made_.push_back(p.string());
        if (p == p.parent_path()) break;
    }
    std::error_code made;
    fs::create_directories(path_, made);
    if (fs::is_directory(path_, ec)) return true;
    // The system's reason: the folder could not be made, or a file stands there.
    const std::string why = made ? made.message() : std::strerror(ENOTDIR);
    std::fprintf(stderr, "kvxsplit: %s is not a folder that can be written: %s\n", path_.c_str(),
                 why.c_str());
    RemoveIfMade();
    return false;
}

void OutputFolder::RemoveSplitFiles(const kvx_split_stats& stats) const {
    for (const auto& path : stats.channel_path) {
        // An unlink of a path the split never opened could hit a stranger's file.
        if (path[0] == '\0') continue;
        std::error_code ec;
        fs::remove(path, ec);
    }
}

void OutputFolder::RemoveIfMade() const {
    for (const std::string& dir : made_) {
        std::error_code ec;
        // remove() takes only an empty folder, and stops here once one is not.
        if (!fs::remove(dir, ec)) return;
    }
}

}  // namespace kvxsplit
