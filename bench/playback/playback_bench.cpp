// Plays the channel files of one recording as the player does: one graph per
// video channel placed in a 2x2 set of panes, one sound graph, all run
// together to the end. Prints one line of key=value figures:
//   cpu_per_s        CPU seconds (all threads) per second of playback
//   frames/expected  frames rendered per channel against duration x fps
//   dropped          frames the renderers dropped as late
//   drift_frames     largest spread of the frames shown at one moment
//                    across channels, over the whole run and at the end
//   first_picture_ms RenderChannelFile to the first painted picture: the
//                    first graph of the process (cold) and the worst of the
//                    others (warm)
// Usage: playback_bench FPS Video1.kvx [Video2.kvx ...] [Audio1.wav]
#include <gst/gst.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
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
using korvo::bench::ShownFrameTime;
using korvo::bench::Spin;

// Notes when a watched video window first paints.
class PaintWatch : public QObject {
  public:
    bool painted = false;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted = true;
        return false;
    }
};

GstElement* Renderer(CDXGraph& graph) {
    return gst_bin_get_by_name(GST_BIN(graph.mGraph), korvo::playback::kVideoRenderName);
}

struct Channel;
void SpreadOfShownFrames(std::vector<Channel>& channels, gint64& low, gint64& high);

struct Channel {
    std::unique_ptr<CDXGraph> graph;
    GstElement* renderer = nullptr;
    QWidget* pane = nullptr;
    bool done = false;
    korvo::bench::SinkStats stats;
    double firstPictureMs = 0;
};

// The earliest and latest frame shown by the channels still playing, read
// as one snapshot: a sweep during which a new frame came up is repeated.
void SpreadOfShownFrames(std::vector<Channel>& channels, gint64& low, gint64& high) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        low = G_MAXINT64;
        high = -1;
        std::vector<gint64> sweep;
        for (Channel& channel : channels) {
            sweep.push_back(channel.done ? -1 : ShownFrameTime(channel.renderer));
            if (sweep.back() < 0) continue;
            low = std::min(low, sweep.back());
            high = std::max(high, sweep.back());
        }
        bool steady = true;
        for (std::size_t i = 0; i < channels.size(); ++i) {
            if (!channels[i].done && ShownFrameTime(channels[i].renderer) != sweep[i])
                steady = false;
        }
        if (steady) return;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: playback_bench FPS Video1.kvx [...] [Audio1.wav]\n");
        return 2;
    }
    QApplication app(argc, argv);
    gst_init(nullptr, nullptr);
    CoInitialize(nullptr);
    const double fps = std::atof(argv[1]);

    QWidget window;
    window.resize(800, 600);
    window.show();
    // One start for all, as the open recording gives its graphs.
    korvo::playback::StartGroup group;
    std::vector<Channel> channels;
    std::unique_ptr<CDXGraph> sound;
    for (int i = 2; i < argc; ++i) {
        const std::string path = argv[i];
        auto graph = std::make_unique<CDXGraph>();
        graph->SetStartGroup(&group);
        graph->CreateGraph(&window);
        if (path.find(".wav") != std::string::npos) {
            if (!graph->RenderChannelFile(path)) return 1;
            sound = std::move(graph);
            continue;
        }
        Channel channel;
        const int slot = static_cast<int>(channels.size());
        channel.pane = new QWidget(&window);
        channel.pane->setGeometry((slot % 2) * 400, (slot / 2) * 300, 400, 300);
        channel.pane->show();
        QElapsedTimer clock;
        clock.start();
        if (!graph->RenderChannelFile(path)) return 1;
        graph->FitVideoToPane(channel.pane);
        PaintWatch watch;
        QWidget* video = channel.pane->findChildren<QWidget*>().value(0);
        if (video != nullptr) video->installEventFilter(&watch);
        while (!watch.painted && clock.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        if (video != nullptr) video->removeEventFilter(&watch);
        channel.firstPictureMs = clock.nsecsElapsed() / 1e6;
        channel.renderer = Renderer(*graph);
        channel.graph = std::move(graph);
        channels.push_back(std::move(channel));
    }
    const double duration = channels.empty() ? 0 : channels[0].graph->GetDurationSeconds();

    Spin(300);
    const double cpuStart = CpuSeconds();
    QElapsedTimer wall;
    wall.start();
    for (Channel& channel : channels) channel.graph->Run();
    if (sound) sound->Run();

    double maxSpread = 0;
    double lastSpread = 0;
    std::size_t finished = 0;
    while (finished < channels.size() && wall.elapsed() < (duration + 10) * 1000) {
        Spin(100);
        gint64 low = G_MAXINT64;
        gint64 high = -1;
        SpreadOfShownFrames(channels, low, high);
        if (high >= 0 && finished == 0) {
            lastSpread = (high - low) / 1e9 * fps;
            maxSpread = std::max(maxSpread, lastSpread);
        }
        for (Channel& channel : channels) {
            if (channel.done) continue;
            // The end must be read before the completion rewinds the graph.
            channel.stats = korvo::bench::ReadSinkStats(channel.renderer);
            if (channel.graph->ProcessGraphEvents() == 2) {
                channel.done = true;
                ++finished;
            }
        }
    }
    const double seconds = wall.elapsed() / 1000.0;
    const double cpu = CpuSeconds() - cpuStart;

    guint64 rendered = 0;
    guint64 dropped = 0;
    // The first graph of the process also loads the decoder and the
    // rotation module; in the player the start-up probe has done so.
    double warm = 0;
    for (Channel& channel : channels) {
        rendered += channel.stats.rendered;
        dropped += channel.stats.dropped;
        if (&channel != &channels.front()) warm = std::max(warm, channel.firstPictureMs);
    }
    const double cold = channels.empty() ? 0 : channels.front().firstPictureMs;
    const double expected = duration * fps * static_cast<double>(channels.size());
    std::printf(
        "channels=%zu duration_s=%.2f wall_s=%.2f cpu_per_s=%.3f frames=%llu expected=%.0f "
        "dropped=%llu drift_frames_max=%.2f drift_frames_end=%.2f first_picture_ms=%.1f "
        "first_picture_warm_ms=%.1f\n",
        channels.size(), duration, seconds, cpu / seconds,
        static_cast<unsigned long long>(rendered), expected,
        static_cast<unsigned long long>(dropped), maxSpread, lastSpread, cold, warm);

    for (Channel& channel : channels) {
        gst_object_unref(channel.renderer);
        channel.graph->DestroyGraph();
    }
    if (sound) sound->DestroyGraph();
    return 0;
}
