// kvxsplit --activity: the activity figures the split gathers, as CSV, for
// scripts that look for the seconds where a channel moves; with --events the
// stretches of activity found in them instead; with --json the figures in
// the recording's JSON line (json_report.h).
#include <cstdio>

#include "cli/activity_events.h"
#include "cli/commands.h"
#include "cli/json_report.h"
#include "cli/refusal_reason.h"
#include "splitter/read/kvx.h"
#include "splitter/write/kvx_activity.h"
#include "splitter/write/kvx_split.h"

namespace kvxsplit {

namespace {

void PrintActivity() {
    std::printf("channel,second,pictures,bytes\n");
    for (int channel = 1; channel <= 4; ++channel) {
        kvx_channel_activity a{};
        if (kvx_last_activity(channel, &a) != KVX_SUCCESS) continue;
        for (uint32_t s = 0; s < a.seconds; ++s)
            std::printf("%d,%u,%u,%llu\n", channel, s, a.pictures[s],
                        static_cast<unsigned long long>(a.bytes[s]));
    }
}

}  // namespace

int RunActivity(const Args& args) {
    const bool events = !args.empty() && args[0] == "--events";
    const bool json = !args.empty() && args[0] == "--json";
    if (!args.empty() && IsOption(args[0]) && !events && !json) return UnknownOption(args[0]);
    if (args.size() != (events || json ? 2u : 1u)) return UsageError();
    if (json) return RunJsonReport(args.back(), true);
    const char* path = args.back().c_str();
    int rc = kvx_open_recording(path);
    Refusal refusal{args.back(), rc, true, 0};
    // The split without writing gathers the same figures a split does.
    if (rc == KVX_SUCCESS) {
        refusal.declared_packets = g_current_recording->data_packets_count;
        rc = kvx_check_streams(g_current_recording);
        refusal.code = rc;
        refusal.at_open = false;
    }
    kvx_release_recording();
    if (rc != KVX_SUCCESS) {
        PrintRefusalReason(RefusalReason(refusal, *kvx_last_split_stats()));
        std::fprintf(stderr, "kvxsplit: %s: %s (%d)\n", path, kvx_result_name(rc), rc);
        return 1;
    }
    if (!events) {
        PrintActivity();
        return 0;
    }
    if (PrintActivityEvents()) return 0;
    std::fprintf(stderr, "kvxsplit: %s: %s\n", path, kvx_result_name(KVX_ERROR_OUTOFMEM));
    return 1;
}

}  // namespace kvxsplit
