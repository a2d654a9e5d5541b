// "Export range" through the player's real window (CKorvoMediaPlayerDlg with
// its real graphs and export graphs). The recording is opened as if given
// on the command line; once every pane shows a picture, playback is paused,
// the activity strips are clicked at IN and at OUT seconds with i and o
// pressed there (the range marks), and the File menu's "Export range" is
// given REPEATS times, the target dialog answering with a file in FOLDER
// and FORMAT: avi (the default: export graphs) or kvx (channel files cut by
// the splitter). Each time one line of key=value figures is printed:
//   wall_s    the command to the box that reports the files written: every
//             selected channel exported one after another, each through its
//             own export graph or cut, with the window's progress window shown
//   files     files written (one per channel), bytes their total size
//   in_s, out_s  the range as marked (the window's time when i and o were
//             pressed)
// The files of the last repeat are left in FOLDER; the others are removed.
//
//   range_export_bench RECORDING IN OUT REPEATS FOLDER [avi|kvx]
#include <gst/gst.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/event_wait.h"
#include "bench/support/file_command.h"
#include "platform/com/com_runtime.h"
#include "platform/message_box.h"
#include "player/mainwindow/range_target_chooser.h"
#include "player/mainwindow/file_menu.h"
#include "player/mainwindow/korvo_media_player_dlg.h"
#include "player/playback/graph/cdx_graph.h"
#include "player/playback/graph/graph_render.h"
#include "tests/support/strip_click.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kOpenTimeoutMs = 20000;
constexpr int kExportTimeoutMs = 120000;
constexpr int kTrackbar = 1029;
constexpr int kPauseButton = 1017;

using korvo::bench::Settle;

// Every shown channel's renderer holds a picture.
bool AllPanesShowing(CKorvoMediaPlayerDlg& dlg) {
    int showing = 0;
    for (int slot = 0; slot < 4; ++slot) {
        auto* graph =
            dlg.Session().Shown().InView(slot) ? dynamic_cast<CDXGraph*>(dlg.Session().Shown().GraphOf(slot)) : nullptr;
        if (graph == nullptr || graph->mGraph == nullptr) continue;
        GstElement* renderer =
            gst_bin_get_by_name(GST_BIN(graph->mGraph), korvo::playback::kVideoRenderName);
        if (renderer == nullptr) continue;
        GstSample* sample = nullptr;
        g_object_get(renderer, "last-sample", &sample, nullptr);
        if (sample != nullptr) {
            ++showing;
            gst_sample_unref(sample);
        }
        gst_object_unref(renderer);
    }
    return showing == 4;
}

// A click on the activity strips where the trackbar's handle stands for
// `seconds` of `total`: the window seeks every shown channel there.
bool ClickStrips(CKorvoMediaPlayerDlg& dlg, double seconds, double total) {
    auto* bar = qobject_cast<QSlider*>(dlg.GetDlgItem(kTrackbar));
    QWidget* strips = bar != nullptr ? bar->findChild<QWidget*>("activity-strips") : nullptr;
    if (strips == nullptr || !strips->isVisible()) return false;
    korvo::test::ClickStripsAt(bar, strips, seconds / total);
    return true;
}

struct Outcome {
    double wallS = -1;
    int files = 0;
    qint64 bytes = 0;
    std::string report;
};

Outcome ExportOnce(CKorvoMediaPlayerDlg& dlg, const QString& folder, std::string& box,
                   Clock::time_point& boxAt) {
    Outcome out;
    box.clear();
    const Clock::time_point start = Clock::now();
    if (!korvo::bench::TriggerFileCommand(dlg.Menu(), korvo::mainwindow::kCmdExportRange))
        return out;
    QElapsedTimer waited;
    waited.start();
    while (box.empty() && waited.elapsed() < kExportTimeoutMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (box.empty()) return out;
    out.wallS = std::chrono::duration<double>(boxAt - start).count();
    out.report = box;
    for (const QFileInfo& file : QDir(folder).entryInfoList({"*.avi", "*.kvx"}, QDir::Files)) {
        ++out.files;
        out.bytes += file.size();
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr,
                     "usage: range_export_bench RECORDING IN OUT REPEATS FOLDER [avi|kvx]\n");
        return 2;
    }
    QApplication app(argc, argv);
    gst_init(nullptr, nullptr);
    CoInitialize(nullptr);
    const double in = std::atof(argv[2]);
    const double out = std::atof(argv[3]);
    const int repeats = std::max(1, std::atoi(argv[4]));
    const QString folder = QString::fromLocal8Bit(argv[5]);
    const bool channelFiles = argc > 6 && std::string(argv[6]) == "kvx";
    QDir().mkpath(folder);

    // The box at the end of an export is where the time stops.
    std::string box;
    Clock::time_point boxAt;
    korvo::platform::SetMessageHandler([&box, &boxAt](const std::string& text, const std::string&,
                                                      korvo::platform::MessageButtons) {
        boxAt = Clock::now();
        box = text.empty() ? " " : text;
        return korvo::platform::MessageAnswer::Ok;
    });
    korvo::mainwindow::SetRangeTargetChooser([&folder, channelFiles](QWidget*, const std::string&) {
        using korvo::mainwindow::RangeFormat;
        return korvo::mainwindow::RangeTarget{
            QDir(folder).filePath(channelFiles ? "range.kvx" : "range.avi").toStdString(),
            channelFiles ? RangeFormat::ChannelFile : RangeFormat::Avi};
    });

    int status = 1;
    {
        CKorvoMediaPlayerDlg dlg;
        dlg.OpenAtStart({argv[1]});
        if (!dlg.Create()) return 1;
        dlg.show();
        // i and o are window shortcuts: they reach an active window only.
        dlg.activateWindow();
        QElapsedTimer clock;
        clock.start();
        while (!AllPanesShowing(dlg) && clock.elapsed() < kOpenTimeoutMs) Settle(50);
        if (!AllPanesShowing(dlg)) {
            std::fprintf(stderr, "range_export_bench: not every pane shows a picture\n");
            return 1;
        }
        Settle(500);
        if (!dlg.isActiveWindow()) {
            std::fprintf(stderr, "range_export_bench: the window is not active\n");
            return 1;
        }
        if (auto* pause = qobject_cast<QPushButton*>(dlg.GetDlgItem(kPauseButton))) pause->click();
        Settle(300);
        const double total = dlg.Session().Shown().TotalTime();
        if (!box.empty()) std::fprintf(stderr, "range_export_bench: box: %s\n", box.c_str());
        if (total <= out || !ClickStrips(dlg, in, total)) {
            std::fprintf(stderr, "range_export_bench: %.1f s recording, no range to %.1f s\n",
                         total, out);
            return 1;
        }
        Settle(300);
        QTest::keyClick(&dlg, Qt::Key_I);
        const double markedIn = dlg.Session().Shown().CurTime();
        ClickStrips(dlg, out, total);
        Settle(300);
        QTest::keyClick(&dlg, Qt::Key_O);
        const double markedOut = dlg.Session().Shown().CurTime();
        Settle(300);
        box.clear();

        status = 0;
        for (int r = 0; r < repeats; ++r) {
            for (const QFileInfo& old : QDir(folder).entryInfoList({"*.avi", "*.kvx"}, QDir::Files))
                QFile::remove(old.filePath());
            Settle(500);
            const Outcome o = ExportOnce(dlg, folder, box, boxAt);
            std::printf("export repeat=%d wall_s=%.3f files=%d bytes=%lld in_s=%.3f out_s=%.3f\n",
                        r, o.wallS, o.files, static_cast<long long>(o.bytes), markedIn, markedOut);
            std::fflush(stdout);
            if (o.wallS < 0 || o.files != 4) {
                std::fprintf(stderr, "range_export_bench: %s\n", o.report.c_str());
                status = 1;
                break;
            }
        }
    }
    korvo::mainwindow::SetRangeTargetChooser(nullptr);
    return status;
}
