// Still pictures through the player's real window (CKorvoMediaPlayerDlg with
// its real graphs) while four channels play. The recording is opened as if
// given on the command line; once every pane shows a picture and playback
// has run for a moment, each of the window's still commands is given from
// its File menu, one second apart:
//   jpeg      Save Picture (JPEG): every checked channel, its next frame
//   bmp       Save Picture (BMP)
//   snapshot  Snapshot all channels: JPEG, every channel at one time
// with, first, a control: "none", the same counts over a span of about the
// same length (60 ms, then the same 300 ms) with no command in it.
// and one line of key=value figures is printed for each:
//   ms        the command's start to the moment the last of the channels'
//             files is complete on disk. The window names each file when
//             the command runs (an empty file reserves the name); the
//             picture is written beside it and renamed over it when whole,
//             so the rename, seen through inotify on its own thread, is the
//             moment a file is complete.
//   files     files the command made (one per channel)
//   valid     of those, pictures of the channel's size in the format asked
//   dropped   frames the channels' renderers dropped from the command to
//             300 ms after the last file (their "stats" counters)
//   rendered, painted, expected  frames the renderers showed in that span,
//             the distinct frames the panes' video windows painted, and the
//             frames whose times lie in it (each renderer's shown frame's
//             time at the two ends, times the frame rate)
// The pictures are removed after each command.
//
//   stills_bench RECORDING FPS
#include <gst/gst.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QImageReader>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/event_wait.h"
#include "bench/support/file_command.h"
#include "bench/support/message_log.h"
#include "bench/support/pane_watch.h"
#include "bench/support/pane_watches.h"
#include "bench/support/renderer_stats.h"
#include "platform/com/com_runtime.h"
#include "platform/executable_folder.h"
#include "player/mainwindow/file_menu.h"
#include "player/mainwindow/korvo_media_player_dlg.h"
#include "player/mainwindow/picture_folder.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kOpenTimeoutMs = 20000;
constexpr int kStillTimeoutMs = 5000;
constexpr int kAfterStillMs = 300;
constexpr int kControlMs = 60;  // about what a command takes
constexpr int kWidth = 640;
constexpr int kHeight = 480;

using korvo::bench::Settle;
using korvo::bench::ShownFrameTime;
using korvo::bench::SinkStats;
using korvo::bench::WatchPanes;

// When each file of one folder was first seen complete: renamed or linked
// into place (the picture replacing the empty file that reserved its name),
// or closed after writing with something in it. An event read late is
// stamped when it is read, so a time is never earlier than the file's.
class CompletionWatch {
  public:
    explicit CompletionWatch(const std::string& folder) : mFolder(folder) {
        mFd = inotify_init1(IN_CLOEXEC);
        const uint32_t events = IN_MOVED_TO | IN_CREATE | IN_CLOSE_WRITE;
        if (mFd >= 0 && inotify_add_watch(mFd, folder.c_str(), events) >= 0)
            mThread = std::thread([this] { Run(); });
    }
    ~CompletionWatch() {
        mStop = true;
        // A file of our own wakes the reader.
        const std::string poke = mFolder + ".stills_bench_stop";
        if (std::FILE* f = std::fopen(poke.c_str(), "w")) std::fclose(f);
        if (mThread.joinable()) mThread.join();
        ::unlink(poke.c_str());
        if (mFd >= 0) ::close(mFd);
    }
    bool Valid() const { return mThread.joinable(); }

    // The time `name` was completed; false when it has not been.
    bool Completed(const std::string& name, Clock::time_point& when) {
        std::lock_guard<std::mutex> hold(mLock);
        const auto found = mDone.find(name);
        if (found == mDone.end()) return false;
        when = found->second;
        return true;
    }

  private:
    void Run() {
        alignas(inotify_event) char buffer[16 * 1024];
        while (!mStop) {
            const ssize_t n = ::read(mFd, buffer, sizeof buffer);
            if (n <= 0) continue;
            const Clock::time_point now = Clock::now();
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += sizeof(inotify_event) + event->len;
                if (event->len == 0) continue;
                const std::string name = event->name;
                if ((event->mask & (IN_CREATE | IN_CLOSE_WRITE)) &&
                    QFileInfo(QString::fromStdString(mFolder + name)).size() == 0)
                    continue;  // the empty file that reserves the name
                std::lock_guard<std::mutex> hold(mLock);
                mDone.emplace(name, now);
            }
        }
    }

    std::string mFolder;
    int mFd = -1;
    std::atomic<bool> mStop{false};
    std::thread mThread;
    std::mutex mLock;
    std::map<std::string, Clock::time_point> mDone;
};

using Watches = korvo::bench::PaneWatches;

bool AllShowing(const Watches& watches) {
    return std::all_of(watches.begin(), watches.end(),
                       [](const auto& w) { return ShownFrameTime(w->Renderer()) >= 0; });
}

std::set<std::string> Pictures(const std::string& folder) {
    std::set<std::string> names;
    for (const QString& name : QDir(QString::fromStdString(folder)).entryList(QDir::Files))
        if (name.endsWith(".jpg") || name.endsWith(".bmp")) names.insert(name.toStdString());
    return names;
}

bool ValidPicture(const std::string& path, const char* format) {
    QImageReader reader(QString::fromStdString(path));
    return reader.format() == format && reader.size() == QSize(kWidth, kHeight);
}

int TakeOne(CKorvoMediaPlayerDlg& dlg, CompletionWatch& watch, const std::string& folder,
            const Watches& watches, double fps, const char* kind, int command, const char* format) {
    const std::set<std::string> before = Pictures(folder);
    std::vector<SinkStats> start;
    std::vector<gint64> startPts;
    for (const auto& w : watches) {
        start.push_back(korvo::bench::ReadSinkStats(w->Renderer()));
        startPts.push_back(ShownFrameTime(w->Renderer()));
    }
    const Clock::time_point t0 = Clock::now();
    if (command == 0) {
        // The control: the same span with no command in it.
        Settle(kControlMs);
    } else if (!korvo::bench::TriggerFileCommand(dlg.Menu(), command)) {
        std::fprintf(stderr, "stills_bench: no enabled File menu item %d\n", command);
        return 1;
    }
    // The files are named while the command runs.
    std::vector<std::string> made;
    for (const std::string& name : Pictures(folder))
        if (!before.count(name)) made.push_back(name);
    Clock::time_point last = t0;
    bool complete = false;
    QElapsedTimer waited;
    waited.start();
    while (!made.empty() && waited.elapsed() < kStillTimeoutMs) {
        complete = true;
        for (const std::string& name : made) {
            Clock::time_point when;
            if (!watch.Completed(name, when))
                complete = false;
            else
                last = std::max(last, when);
        }
        if (complete) break;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (command == 0) complete = true;
    const double ms = complete ? std::chrono::duration<double, std::milli>(last - t0).count() : -1;
    Settle(kAfterStillMs);
    guint64 rendered = 0;
    guint64 dropped = 0;
    int painted = 0;
    double expected = 0;
    for (std::size_t i = 0; i < watches.size(); ++i) {
        const SinkStats end = korvo::bench::ReadSinkStats(watches[i]->Renderer());
        const gint64 endPts = ShownFrameTime(watches[i]->Renderer());
        rendered += end.rendered - start[i].rendered;
        dropped += end.dropped - start[i].dropped;
        painted += watches[i]->PaintedBetween(startPts[i], endPts);
        expected += std::round((endPts - startPts[i]) / 1e9 * fps);
    }
    int valid = 0;
    for (const std::string& name : made) {
        valid += ValidPicture(folder + name, format);
        QFile::remove(QString::fromStdString(folder + name));
    }
    std::printf(
        "still kind=%s ms=%.1f files=%zu valid=%d dropped=%llu rendered=%llu painted=%d "
        "expected=%.0f\n",
        kind, ms, made.size(), valid, static_cast<unsigned long long>(dropped),
        static_cast<unsigned long long>(rendered), painted, expected);
    std::fflush(stdout);
    return complete ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: stills_bench RECORDING FPS\n");
        return 2;
    }
    QApplication app(argc, argv);
    gst_init(nullptr, nullptr);
    CoInitialize(nullptr);
    korvo::bench::LogMessageBoxes("stills_bench");
    const double fps = std::atof(argv[2]);
    // Where the window puts its pictures, found as the window finds it.
    const std::string folder =
        korvo::mainwindow::PreparePictureFolder(korvo::platform::ExecutableFolder());

    int status = 1;
    {
        CKorvoMediaPlayerDlg dlg;
        dlg.OpenAtStart({argv[1]});
        if (!dlg.Create()) return 1;
        dlg.show();
        QElapsedTimer clock;
        clock.start();
        Watches watches;
        while (clock.elapsed() < kOpenTimeoutMs) {
            Settle(50);
            watches = WatchPanes(dlg);
            if (watches.size() == 4 && AllShowing(watches)) break;
        }
        CompletionWatch watch(folder);
        if (watches.size() == 4 && AllShowing(watches) && watch.Valid()) {
            std::printf("open ms=%lld\n", static_cast<long long>(clock.elapsed()));
            Settle(1000);
            status = 0;
            const struct {
                const char* kind;
                int command;
                const char* format;
            } commands[] = {{"none", 0, ""},
                            {"jpeg", korvo::mainwindow::kCmdSaveJpeg, "jpeg"},
                            {"bmp", korvo::mainwindow::kCmdSaveBmp, "bmp"},
                            {"snapshot", korvo::mainwindow::kCmdSnapshotAll, "jpeg"}};
            for (const auto& c : commands) {
                status |= TakeOne(dlg, watch, folder, watches, fps, c.kind, c.command, c.format);
                Settle(700);
            }
        } else {
            std::fprintf(stderr, "stills_bench: %zu channel(s) showing after %d ms\n",
                         watches.size(), kOpenTimeoutMs);
        }
    }
    return status;
}
