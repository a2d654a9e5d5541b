// kvxsplit [--av-sync] RECORDING FOLDER: the player's open, count and split,
// with progress on a terminal and Ctrl-C cancelling cleanly.
#include <unistd.h>

#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "cli/commands.h"
#include "splitter/read/kvx.h"
#include "splitter/write/kvx_split.h"

namespace kvxsplit {
namespace {

volatile std::sig_atomic_t g_interrupted = 0;

void OnInterrupt(int) {
    g_interrupted = 1;
}

struct ProgressLine {
    bool visible = false;
    uint64_t shown = 0;
};

// Redraws at most every 1% so a long split does not spend its time printing.
int ShowProgress(uint64_t done, uint64_t total, void* user) {
    auto* line = static_cast<ProgressLine*>(user);
    if (line->visible && (done == total || done - line->shown >= total / 100 + 1)) {
        std::fprintf(stderr, "\r%" PRIu64 " of %" PRIu64 " packets", done, total);
        line->shown = done;
    }
    return g_interrupted ? 1 : 0;
}

int Fail(const char* step, int code) {
    std::fprintf(stderr, "kvxsplit: %s failed: %s (%d)\n", step, kvx_result_name(code), code);
    return 1;
}

bool PrepareFolder(std::string* folder) {
    while (folder->size() > 1 && folder->back() == '/') folder->pop_back();
    std::error_code ec;
    std::filesystem::create_directories(*folder, ec);
    if (std::filesystem::is_directory(*folder, ec)) return true;
    std::fprintf(stderr, "kvxsplit: %s is not a folder that can be written\n", folder->c_str());
    return false;
}

int Split(const std::string& recording, const std::string& folder) {
    int rc = kvx_open_recording(recording.c_str());
    if (rc != KVX_SUCCESS) return Fail("open", rc);
    int count = 0;
    kvx_count_channels(&count);
    if (count <= 1) {
        // The player plays such a recording from its own file.
        kvx_release_recording();
        std::fprintf(stderr, "kvxsplit: %s holds %d channel(s); it is played without splitting\n",
                     recording.c_str(), count);
        return 3;
    }
    ProgressLine line;
    line.visible = isatty(STDERR_FILENO) != 0;
    kvx_set_progress_callback(ShowProgress, &line);
    std::signal(SIGINT, OnInterrupt);
    rc = kvx_split_recording(folder.c_str(), 0);
    std::signal(SIGINT, SIG_DFL);
    kvx_set_progress_callback(nullptr, nullptr);
    if (line.visible) std::fputc('\n', stderr);
    if (rc != KVX_SUCCESS) return Fail("split", rc);

    const kvx_split_stats* stats = kvx_last_split_stats();
    std::printf("%s: %" PRIu64 " packets split into %s\n", recording.c_str(), stats->packets,
                folder.c_str());
    if (stats->sound_objects_dropped != 0)
        std::printf("sound objects before the first block marker, dropped: %" PRIu64 "\n",
                    stats->sound_objects_dropped);
    return 0;
}

}  // namespace

int RunSplit(const Args& args) {
    Args rest = args;
    bool av_sync = false;
    if (!rest.empty() && rest[0] == "--av-sync") {
        av_sync = true;
        rest.erase(rest.begin());
    }
    if (rest.size() != 2) {
        PrintUsage();
        return 2;
    }
    // Without the switch Config.INI decides, as it does for the player.
    if (av_sync) kvx_force_av_sync(1);
    std::string folder = rest[1];
    if (!PrepareFolder(&folder)) return 1;
    return Split(rest[0], folder);
}

}  // namespace kvxsplit
