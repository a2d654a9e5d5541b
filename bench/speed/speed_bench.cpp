// Plays the channel files of one recording as the player does (one graph
// per video channel in a 2x2 set of panes, one sound graph, started
// together) at each speed asked for, from the start, for a stretch of wall
// time. Prints one line of key=value figures per speed:
//   pace            media seconds per wall second (the clock's, from the
//                   lowest channel's position)
//   shown_share     frames that reached the panes against rate x fps x wall,
//                   all channels together
//   dropped         frames the renderers dropped as late
//   lag_frames      how far the newest picture of the slowest channel stood
//                   behind the clock, in frames of the file (the largest
//                   seen; lag_frames_end: at the end)
//   spread_frames   largest spread of the pictures shown at one moment
//   cpu_per_s       CPU seconds (all threads) per wall second
// Usage: speed_bench FPS SECONDS RATES Video1.kvx [...] [Audio1.wav]
//   RATES: comma-separated, e.g. 1,2,4,8
#include <gst/gst.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/cpu_seconds.h"
#include "bench/support/event_wait.h"
#include "bench/support/renderer_stats.h"
#include "platform/com/com_runtime.h"
#include "player/playback/graph/cdx_graph.h"
#include "player/playback/graph/graph_render.h"
#include "player/playback/graph/start_group.h"

namespace {

using korvo::bench::CpuSeconds;
using korvo::bench::SinkStats;
using korvo::bench::Spin;

struct Channel {
    std::unique_ptr<CDXGraph> graph;
    GstElement* renderer = nullptr;
};

struct Figures {
    double pace = 0;
    double shownShare = 0;
    guint64 dropped = 0;
    double lagFrames = 0;
    double lagFramesEnd = 0;
    double spreadFrames = 0;
    double cpuPerSecond = 0;
};

// The renderers' counters summed over the channels.
SinkStats Counts(std::vector<Channel>& channels) {
    SinkStats totals;
    for (Channel& channel : channels) {
        const SinkStats stats = korvo::bench::ReadSinkStats(channel.renderer);
        totals.rendered += stats.rendered;
        totals.dropped += stats.dropped;
    }
    return totals;
}

// The slowest and fastest channel's picture against the clock, in frames.
void Sample(std::vector<Channel>& channels, double fps, Figures& figures) {
    double clock = 0;
    channels.front().graph->GetPositionSeconds(clock);
    gint64 low = G_MAXINT64;
    gint64 high = -1;
    for (Channel& channel : channels) {
        const gint64 shown = korvo::bench::ShownStreamTime(channel.renderer);
        if (shown < 0) continue;
        low = std::min(low, shown);
        high = std::max(high, shown);
    }
    if (high < 0) return;
    figures.lagFramesEnd = (clock - low / 1e9) * fps;
    figures.lagFrames = std::max(figures.lagFrames, figures.lagFramesEnd);
    figures.spreadFrames = std::max(figures.spreadFrames, (high - low) / 1e9 * fps);
}

Figures PlayAt(std::vector<Channel>& channels, CDXGraph* sound, double rate, double fps,
               double seconds) {
    for (Channel& channel : channels) channel.graph->SetRate(rate, 0.0);
    if (sound != nullptr) sound->SetRate(rate, 0.0);
    Spin(300);
    const SinkStats before = Counts(channels);
    const double cpuStart = CpuSeconds();
    QElapsedTimer wall;
    wall.start();
    for (Channel& channel : channels) channel.graph->Run();
    if (sound != nullptr) sound->Run();
    Figures figures;
    // The first half second is the start (prerolls, the shared start);
    // the lag is looked at after it.
    Spin(500);
    while (wall.elapsed() < seconds * 1000) {
        Spin(100);
        Sample(channels, fps, figures);
    }
    const double elapsed = wall.elapsed() / 1000.0;
    const SinkStats after = Counts(channels);
    double position = 0;
    channels.front().graph->GetPositionSeconds(position);
    figures.pace = position / elapsed;
    figures.cpuPerSecond = (CpuSeconds() - cpuStart) / elapsed;
    figures.dropped = after.dropped - before.dropped;
    figures.shownShare = (after.rendered - before.rendered) /
                         (rate * fps * elapsed * static_cast<double>(channels.size()));
    for (Channel& channel : channels) channel.graph->Pause();
    if (sound != nullptr) sound->Pause();
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr,
                     "usage: speed_bench FPS SECONDS RATES Video1.kvx [...] [Audio1.wav]\n");
        return 2;
    }
    QApplication app(argc, argv);
    gst_init(nullptr, nullptr);
    CoInitialize(nullptr);
    const double fps = std::atof(argv[1]);
    const double seconds = std::atof(argv[2]);
    const QStringList rates = QString::fromLatin1(argv[3]).split(',');

    QWidget window;
    window.resize(800, 600);
    window.show();
    korvo::playback::StartGroup group;
    std::vector<Channel> channels;
    std::unique_ptr<CDXGraph> sound;
    for (int i = 4; i < argc; ++i) {
        const std::string path = argv[i];
        auto graph = std::make_unique<CDXGraph>();
        graph->SetStartGroup(&group);
        graph->CreateGraph(&window);
        if (!graph->RenderChannelFile(path)) return 1;
        if (path.find(".wav") != std::string::npos) {
            sound = std::move(graph);
            continue;
        }
        const int slot = static_cast<int>(channels.size());
        auto* pane = new QWidget(&window);
        pane->setGeometry((slot % 2) * 400, (slot / 2) * 300, 400, 300);
        pane->show();
        graph->FitVideoToPane(pane);
        Channel channel;
        channel.renderer =
            gst_bin_get_by_name(GST_BIN(graph->mGraph), korvo::playback::kVideoRenderName);
        channel.graph = std::move(graph);
        channels.push_back(std::move(channel));
    }
    if (channels.empty()) return 1;
    for (const QString& text : rates) {
        const double rate = text.toDouble();
        const Figures f = PlayAt(channels, sound.get(), rate, fps, seconds);
        std::printf(
            "rate=%g channels=%zu pace=%.2f shown_share=%.3f dropped=%llu lag_frames=%.1f "
            "lag_frames_end=%.1f spread_frames=%.1f cpu_per_s=%.2f\n",
            rate, channels.size(), f.pace, f.shownShare, static_cast<unsigned long long>(f.dropped),
            f.lagFrames, f.lagFramesEnd, f.spreadFrames, f.cpuPerSecond);
        std::fflush(stdout);
    }
    for (Channel& channel : channels) {
        gst_object_unref(channel.renderer);
        channel.graph->DestroyGraph();
    }
    if (sound) sound->DestroyGraph();
    return 0;
}
