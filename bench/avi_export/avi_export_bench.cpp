// Times the AVI export of one channel as the player runs it: the export
// graph from the command's start (frame rate measured, graph built) to the
// completed file, repeated. Prints one line of key=value figures:
//   media_s     length of the channel (its header's duration)
//   median_s    median wall time of one export
//   speed_x     media_s / median_s, times real time
//   avi_bytes   size of the file written
// Usage: avi_export_bench RUNS VIDEO.kvx [AUDIO.wav]
#include <gst/gst.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "player/playback/export/avi_export_graph.h"
#include "player/playback/sources/container_header.h"

using korvo::playback::AviExportGraph;

namespace {

// The graph's announcements, waited for on this thread as the window's
// event loop would.
struct Announcements {
    std::mutex lock;
    std::condition_variable arrived;
    int count = 0;

    void Post() {
        std::lock_guard<std::mutex> hold(lock);
        ++count;
        arrived.notify_one();
    }
    void Wait(int seen) {
        std::unique_lock<std::mutex> hold(lock);
        arrived.wait(hold, [&] { return count > seen; });
    }
};

// Seconds of one export into `target`; negative when it fails.
double ExportOnce(const std::string& video, const std::string& audio, const std::string& target) {
    Announcements events;
    AviExportGraph graph([&events] { events.Post(); });
    std::FILE* claim = std::fopen(target.c_str(), "wb");
    if (claim == nullptr) return -1.0;
    std::fclose(claim);
    const auto start = std::chrono::steady_clock::now();
    if (!graph.StartChannelExport(audio, video, target)) {
        std::fprintf(stderr, "export failed: %s\n", graph.Failure().c_str());
        return -1.0;
    }
    for (int seen = 0;; ++seen) {
        events.Wait(seen);
        const AviExportGraph::Step step = graph.ProcessExportEvents();
        if (step == AviExportGraph::Step::Completed) break;
        if (step == AviExportGraph::Step::Failed) {
            std::fprintf(stderr, "export failed: %s\n", graph.Failure().c_str());
            return -1.0;
        }
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    gst_init(&argc, &argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s RUNS VIDEO.kvx [AUDIO.wav]\n", argv[0]);
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[1]));
    const std::string video = argv[2];
    const std::string audio = argc > 3 ? argv[3] : "";
    std::int64_t units = 0;
    if (!korvo::playback::ReadHeaderDuration(video, units) || units <= 0) {
        std::fprintf(stderr, "no duration in %s\n", video.c_str());
        return 1;
    }
    const double media = static_cast<double>(units) / 1e7;
    const std::string target =
        (std::filesystem::temp_directory_path() / "korvo_avi_export_bench.avi").string();
    std::vector<double> times;
    std::uintmax_t bytes = 0;
    for (int i = 0; i < runs; ++i) {
        const double seconds = ExportOnce(video, audio, target);
        if (seconds < 0) return 1;
        times.push_back(seconds);
        bytes = std::filesystem::file_size(target);
        std::filesystem::remove(target);
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::printf("media_s=%.2f runs=%d median_s=%.3f speed_x=%.1f avi_bytes=%ju\n", media, runs,
                median, media / median, bytes);
    return 0;
}
