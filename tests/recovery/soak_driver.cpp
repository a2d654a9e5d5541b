// The soak: one recording opened, played, sought, turned, pictured and
// closed again and again in the real window with real graphs, measuring
// what the process holds after each close. Run by scripts/soak.sh under a
// virtual display; not a test of the test command (it runs for minutes).
//
//   soak_driver RECORDING CYCLES [--warmup N] [--play-ms MS] [--no-rotate]
//               [--no-still]
//
// Prints one line per cycle and a summary; exits 1 when a limit is broken:
// resident memory after warm-up grows by 10 MiB or more, the descriptors or
// threads do not return to their counts after the first close, or the
// temporary root is not empty after a close.
#include <dirent.h>
#include <gst/gst.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "player/mainwindow/file_menu.h"
#include "window_harness.h"

namespace {

long CountEntries(const char* folder) {
    DIR* dir = opendir(folder);
    if (dir == nullptr) return -1;
    long n = 0;
    while (dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) ++n;
    }
    closedir(dir);
    return n;
}

long ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Descriptors, less the one opendir holds while counting.
long OpenFds() {
    return CountEntries("/proc/self/fd") - 1;
}

long Threads() {
    return CountEntries("/proc/self/task");
}

// Threads of GStreamer's pools end a little after their graph; the count
// settles while events are processed (bounded, never asserted on time).
long SettledThreads(long target) {
    long now = Threads();
    for (int i = 0; i < 50 && now > target; ++i) {
        QTest::qWait(20);
        now = Threads();
    }
    return now;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: soak_driver RECORDING CYCLES [--warmup N] [--play-ms MS] "
                             "[--no-rotate] [--no-still]\n");
        return 2;
    }
    const std::string recording = argv[1];
    const int cycles = std::atoi(argv[2]);
    int warmup = 10;
    int play_ms = 2000;
    bool rotate = true;
    bool still = true;
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--warmup" && i + 1 < argc) warmup = std::atoi(argv[++i]);
        else if (arg == "--play-ms" && i + 1 < argc) play_ms = std::atoi(argv[++i]);
        else if (arg == "--no-rotate") rotate = false;
        else if (arg == "--no-still") still = false;
    }

    bool ok = true;
    long base_fds = 0, base_threads = 0, warm_rss = 0, max_rss = 0;
    long worst_fds = 0, worst_threads = 0, dirty_closes = 0;
    {
        WindowHarness window;
        if (!window.valid()) {
            std::fprintf(stderr, "soak: the window did not start\n");
            return 1;
        }
        const std::string root = window.TempRoot().toStdString();
        QTest::qWait(200);
        for (int cycle = 1; cycle <= cycles; ++cycle) {
            window.Drop({recording});
            QTest::qWait(play_ms);
            QTest::keyClick(&window.dlg(), Qt::Key_Right);  // seek
            QTest::qWait(200);
            if (rotate) QTest::keyClick(&window.dlg(), Qt::Key_R);
            if (still) QTest::keyClick(&window.dlg(), Qt::Key_S);
            QTest::qWait(200);
            window.Menu(korvo::mainwindow::kCmdCloseFile);
            QCoreApplication::processEvents();

            const long left = CountEntries(root.c_str());
            if (left > 0) ++dirty_closes;
            if (cycle == 1) {
                base_fds = OpenFds();
                base_threads = SettledThreads(0);
            }
            const long fds = OpenFds();
            const long threads = SettledThreads(base_threads);
            const long rss = ResidentKiB();
            if (cycle == warmup) warm_rss = rss;
            if (cycle >= warmup) max_rss = std::max(max_rss, rss);
            worst_fds = std::max(worst_fds, fds - base_fds);
            worst_threads = std::max(worst_threads, threads - base_threads);
            std::printf("cycle %d rss_kib %ld fds %ld threads %ld temp_entries %ld messages %zu\n",
                        cycle, rss, fds, threads, left, window.messages.boxes.size());
            std::fflush(stdout);
        }
        const long final_fds = OpenFds();
        const long final_threads = SettledThreads(base_threads);
        const long growth = warm_rss > 0 ? max_rss - warm_rss : 0;
        std::printf("summary cycles %d warmup %d rss_after_warmup_kib %ld rss_max_kib %ld "
                    "rss_growth_kib %ld fds_start %ld fds_end %ld worst_fd_excess %ld "
                    "threads_start %ld threads_end %ld worst_thread_excess %ld "
                    "dirty_closes %ld messages %zu\n",
                    cycles, warmup, warm_rss, max_rss, growth, base_fds, final_fds, worst_fds,
                    base_threads, final_threads, worst_threads, dirty_closes,
                    window.messages.boxes.size());
        for (const auto& box : window.messages.boxes)
            std::printf("message: %s\n", box.text.c_str());
        ok = growth < 10 * 1024 && final_fds == base_fds && final_threads <= base_threads &&
             dirty_closes == 0;
    }
    // Every graph is gone with the window; what GStreamer still holds now is
    // a leak, and the leak tracer lists it when GStreamer shuts down.
    gst_deinit();
    std::printf("soak: %s\n", ok ? "within limits" : "LIMIT BROKEN");
    return ok ? 0 : 1;
}
