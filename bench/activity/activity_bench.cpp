// One timed pass of the splitter over a recording, as the player makes it
// (open, count, split), with or without the activity figures: built twice,
// as activity_bench (the product's splitter) and activity_bench_off (the
// gathering compiled out, see activity_off.cpp). Prints one line of
// key=value figures.
//
//   activity_bench split RECORDING FOLDER
//       "split s=... cpu_s=...": kvx_open_recording to the end of
//       kvx_split_recording into FOLDER (which must exist; the channel files
//       are left there), wall and CPU (user + system) seconds.
//   activity_bench check RECORDING
//       "check s=... cpu_s=...": the same pass with nothing written (kvx_check_streams),
//       i.e. parsing and routing the pictures, and the gathering.
//   activity_bench replay RECORDING RUNS
//       "replay median_s=...": the gathering alone. The figures of a check
//       give each channel's pictures per second, their bytes and key times;
//       the calls the split made are rebuilt from them (pictures spread
//       evenly over their second, channels interleaved by time) and fed to
//       the product's ActivityFigures::Add, RUNS times. Without the split's
//       packet data passing through the caches in between, this is a lower
//       bound of what the gathering costs inside the split.
#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/cpu_seconds.h"
#include "splitter/read/kvx.h"
#include "splitter/write/activity.h"
#include "splitter/write/kvx_activity.h"
#include "splitter/write/kvx_split.h"

namespace {

using Clock = std::chrono::steady_clock;
using korvo::bench::CpuSeconds;

double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

uint64_t Pictures(const kvx_split_stats& stats) {
    uint64_t total = 0;
    for (uint64_t n : stats.pictures) total += n;
    return total;
}

bool Open(const char* path) {
    const int rc = kvx_open_recording(path);
    if (rc != KVX_SUCCESS) {
        std::fprintf(stderr, "open %s: %s (%d)\n", path, kvx_result_name(rc), rc);
        return false;
    }
    int count = 0;
    kvx_count_channels(&count);
    return true;
}

int Split(const char* recording, const char* folder) {
    const double cpu = CpuSeconds();
    const Clock::time_point start = Clock::now();
    if (!Open(recording)) return 1;
    const int rc = kvx_split_recording(folder, 0);
    const double seconds = Since(start);
    const double cpuSeconds = CpuSeconds() - cpu;
    if (rc != KVX_SUCCESS) {
        std::fprintf(stderr, "split: %s (%d)\n", kvx_result_name(rc), rc);
        return 1;
    }
    const kvx_split_stats* stats = kvx_last_split_stats();
    std::printf("split s=%.4f cpu_s=%.4f packets=%" PRIu64 " pictures=%" PRIu64 "\n", seconds,
                cpuSeconds, stats->packets, Pictures(*stats));
    return 0;
}

// A check of the recording; its wall seconds (and CPU seconds in `cpuSeconds`),
// negative on failure.
double Check(const char* recording, double* cpuSeconds = nullptr) {
    const double cpu = CpuSeconds();
    const Clock::time_point start = Clock::now();
    if (!Open(recording)) return -1.0;
    const int rc = kvx_check_streams(g_current_recording);
    const double seconds = Since(start);
    if (cpuSeconds != nullptr) *cpuSeconds = CpuSeconds() - cpu;
    kvx_release_recording();
    if (rc != KVX_SUCCESS) {
        std::fprintf(stderr, "check: %s (%d)\n", kvx_result_name(rc), rc);
        return -1.0;
    }
    return seconds;
}

#ifndef KORVO_ACTIVITY_OFF
// Only the product's splitter has figures to replay.
struct Call {
    int slot;
    uint32_t pts_ms;
    uint32_t size;
    bool key;
};

// The calls of the last check, rebuilt from its figures.
std::vector<Call> RebuildCalls() {
    std::vector<Call> calls;
    for (int channel = 1; channel <= 4; ++channel) {
        kvx_channel_activity figures{};
        if (kvx_last_activity(channel, &figures) != KVX_SUCCESS) continue;
        uint32_t next_key = 0;
        for (uint32_t s = 0; s < figures.seconds; ++s) {
            const uint32_t n = figures.pictures[s];
            for (uint32_t k = 0; k < n; ++k) {
                const uint32_t t = s * 1000 + k * 1000 / n;
                bool key = false;
                if (next_key < figures.key_count && figures.key_ms[next_key] <= t) {
                    key = true;
                    while (next_key < figures.key_count && figures.key_ms[next_key] <= t)
                        ++next_key;
                }
                calls.push_back({channel, t, static_cast<uint32_t>(figures.bytes[s] / n), key});
            }
        }
    }
    std::stable_sort(calls.begin(), calls.end(),
                     [](const Call& a, const Call& b) { return a.pts_ms < b.pts_ms; });
    return calls;
}

int Replay(const char* recording, int runs) {
    if (Check(recording) < 0) return 1;
    const std::vector<Call> calls = RebuildCalls();
    if (calls.empty()) {
        std::fprintf(stderr, "replay: the check gathered no figures\n");
        return 1;
    }
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
        const Clock::time_point start = Clock::now();
        {
            kvx_write_detail::ActivityFigures figures;
            for (const Call& c : calls) figures.Add(c.slot, c.pts_ms, c.size, c.key);
            kvx_write_detail::KeepActivity(std::move(figures));
        }
        times.push_back(Since(start));
    }
    std::sort(times.begin(), times.end());
    std::printf("replay median_s=%.6f runs=%d adds=%zu\n", times[times.size() / 2], runs,
                calls.size());
    return 0;
}
#endif

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "split" && argc == 4) return Split(argv[2], argv[3]);
    if (mode == "check" && argc == 3) {
        double cpu = 0.0;
        const double seconds = Check(argv[2], &cpu);
        if (seconds < 0) return 1;
        std::printf("check s=%.4f cpu_s=%.4f\n", seconds, cpu);
        return 0;
    }
#ifndef KORVO_ACTIVITY_OFF
    if (mode == "replay" && argc == 4) return Replay(argv[2], std::max(1, std::atoi(argv[3])));
#endif
    std::fprintf(stderr,
                 "usage: %s split RECORDING FOLDER\n"
                 "       %s check RECORDING\n"
                 "       %s replay RECORDING RUNS   (activity_bench only)\n",
                 argv[0], argv[0], argv[0]);
    return 2;
}
