// kvxsplit [--av-sync] [--keep-partial] [--salvage] [--force] RECORDING FOLDER: the
// player's open, count and split (or, with --salvage, the split of what an
// interrupted recording holds), with progress on a terminal and Ctrl-C
// cancelling cleanly. Unlike the player, it takes away what a split that did not
// succeed has made, so a non-zero status leaves no half-written files, and
// it replaces channel files already in the folder only with --force.
#include <unistd.h>

#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/commands.h"
#include "cli/existing_channel_files.h"
#include "cli/output_folder.h"
#include "cli/refusal_reason.h"
#include "cli/salvage_report.h"
#include "cli/split_report.h"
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

struct SplitOptions {
    bool av_sync = false;
    bool keep_partial = false;
    bool salvage = false;
    bool force = false;
    std::string recording;
    std::string folder;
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

int SplitWithProgress(const std::string& folder, bool salvage) {
    ProgressLine line;
    line.visible = isatty(STDERR_FILENO) != 0;
    kvx_set_progress_callback(ShowProgress, &line);
    std::signal(SIGINT, OnInterrupt);
    int rc = salvage ? kvx_salvage_recording(folder.c_str(), 0)
                     : kvx_split_recording(folder.c_str(), 0);
    std::signal(SIGINT, SIG_DFL);
    kvx_set_progress_callback(nullptr, nullptr);
    if (line.visible) std::fputc('\n', stderr);
    return rc;
}

const char* FileName(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

void ReportEmptyChannels(const kvx_split_stats& stats, bool av_sync) {
    for (int slot = 0; slot < 5; ++slot) {
        if (stats.channel_path[slot][0] == '\0') continue;
        std::string why = EmptyReason(stats, slot, av_sync);
        if (!why.empty())
            std::printf("%s: left empty, %s\n", FileName(stats.channel_path[slot]), why.c_str());
    }
}

// A split the library counts as done: what it gave each channel. No channel
// with a picture is a failure of the run, whatever the library says.
int Report(const SplitOptions& o, bool unfinished_header) {
    const kvx_split_stats* stats = kvx_last_split_stats();
    if (o.salvage) std::printf("salvaged: %s\n", SalvageSummary(*stats).c_str());
    std::printf("%s: %" PRIu64 " packets split into %s\n", o.recording.c_str(), stats->packets,
                o.folder.c_str());
    if (stats->sound_objects_dropped != 0)
        std::printf("sound objects before the first block marker, dropped: %" PRIu64 "\n",
                    stats->sound_objects_dropped);
    ReportEmptyChannels(*stats, g_av_sync_mode);
    if (kvx_any_picture(stats)) return 0;
    if (!o.salvage && SalvageMayHelp(KVX_SUCCESS, unfinished_header, *stats))
        PrintSalvageHint(o.recording);
    std::fprintf(stderr, "kvxsplit: nothing split out of %s: no channel holds a picture\n",
                 o.recording.c_str());
    return kNothingSplitOut;
}

// Whether the library's split ran, and what it answered.
struct SplitRun {
    bool ran = false;
    int rc = KVX_SUCCESS;
};

int Split(const SplitOptions& o, const OutputFolder& folder, SplitRun* run) {
    int rc = kvx_open_recording(o.recording.c_str());
    Refusal refusal{o.recording, rc, true, 0};
    if (rc != KVX_SUCCESS) {
        PrintRefusalReason(RefusalReason(refusal, *kvx_last_split_stats()));
        return Fail("open", rc);
    }
    int count = 0;
    kvx_count_channels(&count);
    if (count <= 1) {
        // The player plays such a recording from its own file.
        kvx_release_recording();
        std::fprintf(stderr, "kvxsplit: %s holds %d channel(s); it is played without splitting\n",
                     o.recording.c_str(), count);
        return 3;
    }
    // The header of a recording that was never finished gives no packet count.
    const bool unfinished_header = g_current_recording->data_packets_count == 0;
    refusal.declared_packets = g_current_recording->data_packets_count;
    run->ran = true;
    run->rc = rc = SplitWithProgress(folder.path(), o.salvage);
    if (rc != KVX_SUCCESS) {
        refusal.code = rc;
        refusal.at_open = false;
        PrintRefusalReason(RefusalReason(refusal, *kvx_last_split_stats()));
        if (!o.salvage && SalvageMayHelp(rc, unfinished_header, *kvx_last_split_stats()))
            PrintSalvageHint(o.recording);
        return Fail("split", rc);
    }
    return Report(o, unfinished_header);
}

// Switches first, then RECORDING FOLDER; false on anything else, with
// `unknown` set to a switch it does not know.
bool ParseSplit(const Args& args, SplitOptions* o, std::string* unknown) {
    size_t i = 0;
    for (; i < args.size() && IsOption(args[i]); ++i) {
        if (args[i] == "--av-sync")
            o->av_sync = true;
        else if (args[i] == "--keep-partial")
            o->keep_partial = true;
        else if (args[i] == "--salvage")
            o->salvage = true;
        else if (args[i] == "--force")
            o->force = true;
        else {
            *unknown = args[i];
            return false;
        }
    }
    if (args.size() - i != 2) return false;
    o->recording = args[i];
    o->folder = args[i + 1];
    return true;
}

}  // namespace

int RunSplit(const Args& args) {
    SplitOptions o;
    std::string unknown;
    if (!ParseSplit(args, &o, &unknown))
        return unknown.empty() ? UsageError() : UnknownOption(unknown);
    // Without the switch Config.INI decides, as it does for the player.
    if (o.av_sync) kvx_force_av_sync(1);
    const std::string existing = o.force ? "" : FirstExistingChannelFile(o.recording, o.folder);
    if (!existing.empty()) {
        std::fprintf(stderr,
                     "kvxsplit: %s exists already; --force replaces the channel files in %s\n",
                     existing.c_str(), o.folder.c_str());
        return 1;
    }
    OutputFolder folder;
    if (!folder.Prepare(o.folder)) return 1;
    o.folder = folder.path();
    SplitRun run;
    int status = Split(o, folder, &run);
    if (status == 0) return 0;
    // A cancelled split has already taken its files away itself.
    if (run.ran && run.rc != KVX_ERROR_CANCELLED) {
        if (o.keep_partial) {
            std::fprintf(stderr, "kvxsplit: what the split made is kept in %s\n", o.folder.c_str());
            return status;
        }
        folder.RemoveSplitFiles(*kvx_last_split_stats());
    }
    folder.RemoveIfMade();
    return status;
}

}  // namespace kvxsplit
