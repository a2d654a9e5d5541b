// Times "Export view" as the player runs it: the mosaic export of four
// channel files and a sound file, from the start (frame rate measured,
// graph built) to the MP4 file in place, repeated. Every file begins at
// the recording's start and none is turned. Prints one line of key=value
// figures:
//   media_s     the range's length (the whole of the first channel)
//   median_s    median wall time of one export
//   speed_x     media_s / median_s, times real time
//   mp4_bytes   size of the file written
//   preset      the x264 speed preset the export uses
// Usage: view_export_bench RUNS QUALITY TARGET.mp4 SOUND.wav VIDEO1.kvx [VIDEO2 .. VIDEO4]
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

#include "player/playback/export/mosaic_export.h"
#include "player/playback/sources/container_header.h"

using korvo::playback::MosaicExport;
using korvo::playback::MosaicRequest;

namespace {

// The export's announcements, waited for on this thread as the window's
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

// Seconds of one export; negative when it fails.
double ExportOnce(const MosaicRequest& request) {
    Announcements events;
    MosaicExport exporter([&events] { events.Post(); });
    const auto start = std::chrono::steady_clock::now();
    if (!exporter.Start(request)) {
        std::fprintf(stderr, "export failed: %s\n", exporter.Failure().c_str());
        return -1.0;
    }
    for (int seen = 0;; ++seen) {
        events.Wait(seen);
        const MosaicExport::Step step = exporter.ProcessEvents();
        if (step == MosaicExport::Step::Completed) break;
        if (step == MosaicExport::Step::Failed) {
            std::fprintf(stderr, "export failed: %s\n", exporter.Failure().c_str());
            return -1.0;
        }
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    gst_init(&argc, &argv);
    if (argc < 6) {
        std::fprintf(stderr, "usage: %s RUNS QUALITY TARGET.mp4 SOUND.wav VIDEO1.kvx [...]\n",
                     argv[0]);
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[1]));
    MosaicRequest request;
    request.quality = std::atoi(argv[2]);
    request.target = argv[3];
    request.soundPath = argv[4];
    for (int i = 5; i < argc && i < 9; ++i) {
        korvo::playback::MosaicChannel channel;
        channel.path = argv[i];
        channel.slot = i - 5;
        request.channels.push_back(channel);
    }
    std::int64_t units = 0;
    if (!korvo::playback::ReadHeaderDuration(request.channels[0].path, units) || units <= 0) {
        std::fprintf(stderr, "no duration in %s\n", request.channels[0].path.c_str());
        return 1;
    }
    request.outSeconds = static_cast<double>(units) / 1e7;
    std::vector<double> times;
    std::uintmax_t bytes = 0;
    for (int i = 0; i < runs; ++i) {
        const double seconds = ExportOnce(request);
        if (seconds < 0) return 1;
        times.push_back(seconds);
        bytes = std::filesystem::file_size(request.target);
        if (i + 1 < runs) std::filesystem::remove(request.target);
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::printf("media_s=%.2f runs=%d median_s=%.3f speed_x=%.2f mp4_bytes=%ju preset=%s\n",
                request.outSeconds, runs, median, request.outSeconds / median, bytes,
                korvo::playback::kMosaicSpeedPreset);
    return 0;
}
