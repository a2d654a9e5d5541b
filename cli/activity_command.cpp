// kvxsplit --activity: the activity figures the split gathers, as CSV, for
// scripts that look for the seconds where a channel moves; with --events the
// stretches of activity found in them instead.
#include <cstdio>

#include "cli/activity_events.h"
#include "cli/commands.h"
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
    if (args.size() != (events ? 2u : 1u)) {
        PrintUsage();
        return 2;
    }
    const char* path = args.back().c_str();
    int rc = kvx_open_recording(path);
    // The split without writing gathers the same figures a split does.
    if (rc == KVX_SUCCESS) rc = kvx_check_streams(g_current_recording);
    kvx_release_recording();
    if (rc != KVX_SUCCESS) {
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
