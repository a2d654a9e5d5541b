// kvxsplit --cut: a range of one channel file into a new channel file.
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "cli/commands.h"
#include "splitter/read/kvx_result.h"
#include "splitter/write/kvx_cut.h"

namespace kvxsplit {

namespace {

// Takes a whole non-negative decimal number and nothing after it: "1500" gives 1500, while "12x"
// fails because end stops at the x, and "-5" fails on v < 0. On failure *ms keeps its old value.
bool ParseMs(const std::string& text, int64_t* ms) {
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an older error would
    // reject a good number.
    errno = 0;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end == text.c_str() || *end != '\0' || v < 0) return false;
    *ms = v;
    return true;
}

}  // namespace

int RunCut(const Args& args) {
    int64_t start_ms = 0;
    int64_t end_ms = 0;
    // The count is tested first, so args[2] and args[3] are not read from a shorter list.
    if (args.size() != 4 || !ParseMs(args[2], &start_ms) || !ParseMs(args[3], &end_ms)) {
        PrintUsage(stderr);
        return 2;
    }
    int rc = kvx_cut_channel(args[0].c_str(), args[1].c_str(), start_ms, end_ms, nullptr, nullptr);
    if (rc != KVX_SUCCESS) {
        std::fprintf(stderr, "kvxsplit: cut failed: %s (%d)\n", kvx_result_name(rc), rc);
        return 1;
    }
    const kvx_cut_stats* stats = kvx_last_cut_stats();
    std::printf("%llu pictures from %lld ms to %lld ms in %llu packets\n",
                static_cast<unsigned long long>(stats->pictures),
                static_cast<long long>(stats->first_ms), static_cast<long long>(stats->last_ms),
                static_cast<unsigned long long>(stats->packets));
    return 0;
}

}  // namespace kvxsplit
