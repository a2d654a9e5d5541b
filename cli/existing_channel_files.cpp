#include "cli/existing_channel_files.h"

#include <sys/stat.h>

#include "splitter/read/kvx.h"
#include "splitter/write/output_paths.h"

namespace kvxsplit {

std::string FirstExistingChannelFile(const std::string& recording, const std::string& folder) {
    const bool av_sync = kvx_av_sync_enabled();
    const std::string base = kvx_write_detail::BaseName(recording.c_str());
    // Slot 0 is the sound file, which AV-sync mode does not make.
    for (int slot = av_sync ? 1 : 0; slot <= 4; ++slot) {
        std::string path;
        if (!kvx_write_detail::ChannelFilePath(folder.c_str(), base, slot, av_sync, &path))
            continue;  // too long: the split refuses it before it makes anything
        struct stat st {};
        if (lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) return path;
    }
    return "";
}

}  // namespace kvxsplit
