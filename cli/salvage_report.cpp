/*
 * Words the messages about interrupted recordings and decides when to point the user to --salvage.
 * The summary and the decision work from split statistics that the caller passes in.
 */
#include "cli/salvage_report.h"

#include <cinttypes>
#include <cstdio>

#include "splitter/read/kvx_result.h"
#include "splitter/write/kvx_split.h"

namespace kvxsplit {

std::string SalvageSummary(const kvx_split_stats& stats) {
    char text[320];
    const double there = static_cast<double>(stats.salvaged_ms) / 1000.0;
    // Without a declared packet count there is no total to compare with, so only what was found is
    // given.
    if (stats.declared_packets != 0) {
        const double declared = static_cast<double>(stats.declared_ms) / 1000.0;
        std::snprintf(text, sizeof text, "%" PRIu64 " of %" PRIu64 " packets, %.1f s of %.1f s",
                      stats.packets, stats.declared_packets, there, declared);
    } else {
        std::snprintf(text, sizeof text,
                      "%" PRIu64
                      " packets, %.1f s (the header was never finished: it gives "
                      "no packet count or length)",
                      stats.packets, there);
    }
    // Copied out first, because text is reused for the refusal.
    std::string out = text;
    // Running out of file is the expected end of a cut-short recording and is not reported as a
    // refusal. After 152 good packets, the refused one is number 153.
    if (stats.data_end != KVX_SUCCESS && stats.data_end != KVX_ERROR_EOF) {
        // Packets are counted from 1 for the user.
        std::snprintf(text, sizeof text,
                      "; packet %" PRIu64 " is refused (%s, %d) and ends the data",
                      stats.packets + 1, kvx_result_name(stats.data_end), stats.data_end);
        out += text;
    }
    return out;
}

// Any error other than KVX_ERROR_EOF gives false, even with an unfinished header.
bool SalvageMayHelp(int rc, bool unfinished_header, const kvx_split_stats& stats) {
    if (rc == KVX_ERROR_EOF) return true;
    return rc == KVX_SUCCESS && unfinished_header && !kvx_any_picture(&stats);
}

void PrintSalvageHint(const std::string& recording) {
    std::fprintf(stderr,
                 "kvxsplit: %s ends early (cut short or never finished); "
                 "kvxsplit --salvage RECORDING FOLDER splits the packets that are there\n",
                 recording.c_str());
}

}  // namespace kvxsplit
