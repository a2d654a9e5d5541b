// Drives the player's real window (CKorvoMediaPlayerDlg with its real
// graphs) on the current display and prints key=value lines of figures.
// A recording is opened the way a user drops it on the window; a picture
// counts as shown in a pane when the pane's video window has painted while
// its renderer held that picture, and the time is taken when the event
// loop comes back from that paint (the window's backing store is flushed
// by then).
//
//   window_bench open RECORDING REPEATS
//       "open ms=...": the drop to a picture in every pane, REPEATS times in
//       one process; each open follows File > Close All and a pause.
//   window_bench play RECORDING SECONDS FPS
//       opens, lets playback settle for a second, then over SECONDS:
//       CPU seconds (all threads of the process) per second, frames
//       rendered, painted and expected per channel, frames dropped, and the
//       spread of the channels' shown frames sampled once a second. A line
//       "sampling" marks the start of those SECONDS, the figures their end.
//   window_bench pictures RECORDING SECONDS FOLDER
//       opens, pauses, drags the trackbar to SECONDS and writes what each
//       pane's video window shows to FOLDER/paneN.png (N from 1), and the
//       frame its renderer holds, at the size the renderer got it, to
//       FOLDER/paneN_renderer.png;
//       "picture pane=N frame_s=... width=... height=... renderer_width=...":
//       the time of the renderer's frame, the video window's size and the
//       width the renderer got the picture at.
//   window_bench seek RECORDING SEEKS FPS [paused]
//       opens (and pauses when asked), then drags the trackbar's thumb
//       SEEKS times to positions far from the current one; "seek ms=...":
//       the press on the thumb to the picture of the new position in every
//       pane.
#include <gst/gst.h>
#include <gst/video/video.h>

#include <QApplication>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/support/cpu_seconds.h"
#include "bench/support/event_wait.h"
#include "bench/support/file_command.h"
#include "bench/support/message_log.h"
#include "bench/support/pane_watch.h"
#include "bench/support/pane_watches.h"
#include "bench/support/renderer_stats.h"
#include "platform/com/com_runtime.h"
#include "player/mainwindow/file_menu.h"
#include "player/mainwindow/korvo_media_player_dlg.h"

namespace {

constexpr int kTrackbar = 1029;
constexpr int kPauseButton = 1017;
constexpr int kPictureTimeoutMs = 10000;

using korvo::bench::CpuSeconds;
using korvo::bench::Settle;
using korvo::bench::ShownFrameTime;
using korvo::bench::SinkStats;
using korvo::bench::WatchPanes;

using Watches = korvo::bench::PaneWatches;

bool AllSeen(const Watches& watches) {
    return !watches.empty() && std::all_of(watches.begin(), watches.end(),
                                           [](const auto& watch) { return watch->Seen(); });
}

// Handles events as they come until every pane has shown what it expects;
// the milliseconds on `clock` then, or -1 after the time-out.
double WaitForPictures(const Watches& watches, const QElapsedTimer& clock) {
    while (!AllSeen(watches)) {
        if (clock.elapsed() > kPictureTimeoutMs) return -1;
        // The window's 100 ms progress timer bounds the wait.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return clock.nsecsElapsed() / 1e6;
}

void DropOn(CKorvoMediaPlayerDlg& dlg, const std::string& path) {
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    const QPoint at(dlg.width() / 2, dlg.height() / 2);
    // The application delivers a drop only to the widget that accepted the
    // drag's entry.
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&dlg, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&dlg, &drop);
}

void CloseAll(CKorvoMediaPlayerDlg& dlg) {
    korvo::bench::TriggerFileCommand(dlg.Menu(), korvo::mainwindow::kCmdCloseAllFiles);
}

struct Opened {
    Watches watches;
    double dropReturnMs = -1;  // the drop's handler came back (split, graphs built, play asked)
    double pictureMs = -1;
};

// Drops `path` on the window and waits for a picture in every pane.
Opened Open(CKorvoMediaPlayerDlg& dlg, const std::string& path) {
    Opened opened;
    QElapsedTimer clock;
    clock.start();
    DropOn(dlg, path);
    opened.dropReturnMs = clock.nsecsElapsed() / 1e6;
    // A paint inside the handler would be missed; none happens there, since
    // the video windows are placed into the panes at its end, and the next
    // frame of a playing graph would be painted within a frame anyway.
    opened.watches = WatchPanes(dlg);
    for (auto& watch : opened.watches) watch->Expect([](gint64) { return true; });
    opened.pictureMs = WaitForPictures(opened.watches, clock);
    return opened;
}

QStyleOptionSlider SliderOption(const QSlider& bar) {
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.subControls = QStyle::SC_None;
    option.activeSubControls = QStyle::SC_None;
    option.orientation = bar.orientation();
    option.maximum = bar.maximum();
    option.minimum = bar.minimum();
    option.tickPosition = bar.tickPosition();
    option.tickInterval = bar.tickInterval();
    option.upsideDown = bar.invertedAppearance() != (option.direction == Qt::RightToLeft);
    option.direction = Qt::LeftToRight;
    option.sliderPosition = bar.sliderPosition();
    option.sliderValue = bar.value();
    option.singleStep = bar.singleStep();
    option.pageStep = bar.pageStep();
    option.state |= QStyle::State_Horizontal;
    return option;
}

void SendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button,
               Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), button, held,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

// Presses the thumb of a horizontal slider, moves it to `position` and lets
// go, as a quick drag does. False when the press did not catch the thumb.
bool DragThumb(QSlider& bar, int position) {
    const QStyleOptionSlider option = SliderOption(bar);
    const QRect groove =
        bar.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, &bar);
    const QRect handle =
        bar.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &bar);
    const int span = groove.right() - handle.width() + 1 - groove.x();
    const QPoint grip = handle.center();
    const int left =
        groove.x() + QStyle::sliderPositionFromValue(bar.minimum(), bar.maximum(), position, span,
                                                     option.upsideDown);
    const QPoint to(left + (grip.x() - handle.x()), grip.y());
    SendMouse(&bar, QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton);
    if (!bar.isSliderDown()) return false;
    SendMouse(&bar, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    SendMouse(&bar, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    return true;
}

double Median(std::vector<double> values) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The earliest and latest frame shown across the renderers, read as one
// snapshot: a sweep during which a new frame came up is repeated.
double SpreadInFrames(const Watches& watches, double fps) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        std::vector<gint64> sweep;
        for (const auto& watch : watches) sweep.push_back(ShownFrameTime(watch->Renderer()));
        bool steady = true;
        for (std::size_t i = 0; i < watches.size(); ++i)
            steady = steady && ShownFrameTime(watches[i]->Renderer()) == sweep[i];
        if (!steady) continue;
        const auto [low, high] = std::minmax_element(sweep.begin(), sweep.end());
        if (*low < 0) return -1;
        return (*high - *low) / 1e9 * fps;
    }
    return -1;
}

int RunOpen(CKorvoMediaPlayerDlg& dlg, const std::string& path, int repeats) {
    for (int r = 0; r < repeats; ++r) {
        CloseAll(dlg);
        Settle(1000);
        Opened opened = Open(dlg, path);
        std::printf("open repeat=%d panes=%zu ms=%.1f drop_return_ms=%.1f\n", r,
                    opened.watches.size(), opened.pictureMs, opened.dropReturnMs);
        std::fflush(stdout);
        if (opened.pictureMs < 0) return 1;
    }
    return 0;
}

int RunPlay(CKorvoMediaPlayerDlg& dlg, const std::string& path, double seconds, double fps) {
    Opened opened = Open(dlg, path);
    const Watches& watches = opened.watches;
    if (opened.pictureMs < 0) return 1;
    Settle(1000);

    const std::size_t n = watches.size();
    std::vector<gint64> startPts(n);
    std::vector<SinkStats> startStats(n);
    for (std::size_t i = 0; i < n; ++i) {
        startStats[i] = korvo::bench::ReadSinkStats(watches[i]->Renderer());
        startPts[i] = ShownFrameTime(watches[i]->Renderer());
    }
    const double cpuStart = CpuSeconds();
    QElapsedTimer wall;
    wall.start();
    // The driver samples the X server's CPU time between this line and the
    // figures.
    std::printf("sampling\n");
    std::fflush(stdout);

    std::vector<double> spreads;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout,
                     [&] { spreads.push_back(SpreadInFrames(watches, fps)); });
    sampler.start(1000);
    Settle(static_cast<int>(seconds * 1000));
    sampler.stop();

    const double cpu = CpuSeconds() - cpuStart;
    const double elapsed = wall.nsecsElapsed() / 1e9;
    guint64 rendered = 0;
    guint64 dropped = 0;
    guint64 painted = 0;
    double expected = 0;
    double mediaSeconds = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const gint64 endPts = ShownFrameTime(watches[i]->Renderer());
        const SinkStats endStats = korvo::bench::ReadSinkStats(watches[i]->Renderer());
        rendered += endStats.rendered - startStats[i].rendered;
        dropped += endStats.dropped - startStats[i].dropped;
        // Frames whose time lies in (start, end], as the renderer saw the
        // two ends.
        expected += std::round((endPts - startPts[i]) / 1e9 * fps);
        mediaSeconds += (endPts - startPts[i]) / 1e9 / static_cast<double>(n);
        painted += watches[i]->PaintedBetween(startPts[i], endPts);
    }
    const bool sound = dlg.Session().Shown().Sound() != nullptr && dlg.Session().Shown().Sound()->IsRunning();
    const double worst = spreads.empty() ? -1 : *std::max_element(spreads.begin(), spreads.end());
    std::printf(
        "play panes=%zu sound=%d first_picture_ms=%.1f wall_s=%.2f media_s=%.2f cpu_per_s=%.3f "
        "rendered=%llu painted=%llu expected=%.0f dropped=%llu spread_samples=%zu "
        "spread_frames_median=%.2f spread_frames_max=%.2f\n",
        n, sound ? 1 : 0, opened.pictureMs, elapsed, mediaSeconds, cpu / elapsed,
        static_cast<unsigned long long>(rendered), static_cast<unsigned long long>(painted),
        expected, static_cast<unsigned long long>(dropped), spreads.size(), Median(spreads), worst);
    return 0;
}

int RunSeek(CKorvoMediaPlayerDlg& dlg, const std::string& path, int seeks, double fps,
            bool paused) {
    Opened opened = Open(dlg, path);
    if (opened.pictureMs < 0) return 1;
    Settle(1000);
    if (paused) {
        if (auto* pause = qobject_cast<QPushButton*>(dlg.GetDlgItem(kPauseButton))) pause->click();
        Settle(500);
    }
    auto* bar = qobject_cast<QSlider*>(dlg.GetDlgItem(kTrackbar));
    if (bar == nullptr || !bar->isEnabled()) return 1;
    // Positions far from the current one, so that no picture of before the
    // seek can pass for the new one; the same sequence every run.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> pick(50, 900);
    const double frame = 1.0 / fps;
    for (int k = 0; k < seeks; ++k) {
        int position = pick(random);
        while (std::abs(position - bar->sliderPosition()) < 100) position = pick(random);
        QElapsedTimer clock;
        clock.start();
        if (!DragThumb(*bar, position)) return 1;
        // Where the window will seek to, computed as the window does.
        const double target =
            static_cast<double>(dlg.Session().Shown().TotalTime() * static_cast<float>(bar->sliderPosition())) /
            1000.0;
        for (auto& watch : opened.watches) {
            watch->Expect([target, frame](gint64 pts) {
                const double t = pts / 1e9;
                return t >= target - 1.5 * frame && t <= target + 0.5;
            });
        }
        const double ms = WaitForPictures(opened.watches, clock);
        std::printf("seek n=%d paused=%d position=%d target_s=%.3f ms=%.1f\n", k, paused ? 1 : 0,
                    bar->sliderPosition(), target, ms);
        std::fflush(stdout);
        if (ms < 0) return 1;
        Settle(500);
    }
    return 0;
}

// The frame `renderer` holds, as it got it (BGRx).
QImage RendererFrame(GstElement* renderer) {
    GstSample* sample = nullptr;
    g_object_get(renderer, "last-sample", &sample, nullptr);
    if (sample == nullptr) return {};
    QImage image;
    GstVideoInfo info;
    GstVideoFrame frame;
    if (gst_video_info_from_caps(&info, gst_sample_get_caps(sample)) &&
        GST_VIDEO_INFO_FORMAT(&info) == GST_VIDEO_FORMAT_BGRx &&
        gst_video_frame_map(&frame, &info, gst_sample_get_buffer(sample), GST_MAP_READ)) {
        image = QImage(static_cast<const uchar*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0)),
                       GST_VIDEO_FRAME_WIDTH(&frame), GST_VIDEO_FRAME_HEIGHT(&frame),
                       GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0), QImage::Format_RGB32)
                    .copy();
        gst_video_frame_unmap(&frame);
    }
    gst_sample_unref(sample);
    return image;
}

int RunPictures(CKorvoMediaPlayerDlg& dlg, const std::string& path, double seconds,
                const std::string& folder) {
    Opened opened = Open(dlg, path);
    if (opened.pictureMs < 0) return 1;
    Settle(500);
    if (auto* pause = qobject_cast<QPushButton*>(dlg.GetDlgItem(kPauseButton))) pause->click();
    Settle(500);
    auto* bar = qobject_cast<QSlider*>(dlg.GetDlgItem(kTrackbar));
    const double total = dlg.Session().Shown().TotalTime();
    if (bar == nullptr || total <= 0) return 1;
    if (!DragThumb(*bar, static_cast<int>(std::lround(seconds / total * bar->maximum()))))
        return 1;
    Settle(1500);
    for (std::size_t i = 0; i < opened.watches.size(); ++i) {
        const auto& watch = opened.watches[i];
        QWidget* video = watch->Video();
        if (video == nullptr) return 1;
        const QString file = QString::fromStdString(folder) + QString("/pane%1.png").arg(i + 1);
        if (!video->grab().toImage().save(file)) return 1;
        const QString held = QString::fromStdString(folder) + QString("/pane%1_renderer.png").arg(i + 1);
        if (!RendererFrame(watch->Renderer()).save(held)) return 1;
        GstPad* in = gst_element_get_static_pad(watch->Renderer(), "sink");
        GstCaps* caps = gst_pad_get_current_caps(in);
        gint width = 0;
        if (caps != nullptr) gst_structure_get_int(gst_caps_get_structure(caps, 0), "width", &width);
        if (caps != nullptr) gst_caps_unref(caps);
        gst_object_unref(in);
        std::printf("picture pane=%zu frame_s=%.3f width=%d height=%d renderer_width=%d\n", i + 1,
                    ShownFrameTime(watch->Renderer()) / 1e9, video->width(), video->height(),
                    width);
    }
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: window_bench open RECORDING REPEATS\n"
                     "       window_bench play RECORDING SECONDS FPS\n"
                     "       window_bench pictures RECORDING SECONDS FOLDER\n"
                     "       window_bench seek RECORDING SEEKS FPS [paused]\n");
        return 2;
    }
    QApplication app(argc, argv);
    gst_init(nullptr, nullptr);
    CoInitialize(nullptr);
    korvo::bench::LogMessageBoxes("window_bench");
    const std::string mode = argv[1];
    const std::string path = argv[2];

    int status = 2;
    {
        CKorvoMediaPlayerDlg dlg;
        if (!dlg.Create()) return 1;
        dlg.show();
        QElapsedTimer exposed;
        exposed.start();
        while ((dlg.windowHandle() == nullptr || !dlg.windowHandle()->isExposed()) &&
               exposed.elapsed() < 5000) {
            Settle(20);
        }
        Settle(500);
        if (mode == "open") {
            status = RunOpen(dlg, path, std::atoi(argv[3]));
        } else if (mode == "play" && argc >= 5) {
            status = RunPlay(dlg, path, std::atof(argv[3]), std::atof(argv[4]));
        } else if (mode == "pictures" && argc >= 5) {
            status = RunPictures(dlg, path, std::atof(argv[3]), argv[4]);
        } else if (mode == "seek" && argc >= 5) {
            status = RunSeek(dlg, path, std::atoi(argv[3]), std::atof(argv[4]),
                             argc >= 6 && std::string(argv[5]) == "paused");
        }
        CloseAll(dlg);
    }
    return status;
}
