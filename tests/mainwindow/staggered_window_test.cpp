// Cameras that started late, through the real window: at every recording
// time the window shows (after a stop, seeks, a frame step, playing and a
// speed change), each pane shows its own camera's picture of that moment,
// and black before the camera's first picture; the total reaches to the
// last camera's end; a range exported as channel files starts at the same
// recording time in every channel. Which camera started when comes from the
// simulator's manifest, the pictures from ffmpeg's decode of the split's
// files.
#include <QDir>
#include <QSlider>
#include <QtTest>
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "player/mainwindow/file_menu.h"
#include "player/mainwindow/range_target_chooser.h"
#include "recording_manifest.h"
#include "reference_frames.h"
#include "splitter/read/kvx.h"
#include "window_harness.h"

using namespace korvo::mainwindow;

namespace {

constexpr double kFramesPerSecond = 25.0;
// Our scaling and colour conversion differ a little from ffmpeg's, and the
// test pictures' noise squares sample differently when made small: the
// closest frame is taken, if it is this close.
constexpr double kSamePicture = 16.0;
constexpr int kTimeStatic = 1027;
constexpr int kTotalStatic = 1028;

// Every frame of `path` decoded by ffmpeg, scaled small: quick to compare
// and still telling neighbouring frames apart.
QList<QImage> SmallFrames(const QString& path) {
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-nostdin", "-i", path, "-map", "0:v", "-fps_mode",
                            "passthrough", "-vf", "scale=64:48:flags=neighbor", "-f", "rawvideo",
                            "-pix_fmt", "rgb24", "-"});
    QList<QImage> frames;
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) return frames;
    const QByteArray all = ffmpeg.readAllStandardOutput();
    constexpr qsizetype kBytes = 64 * 48 * 3;
    for (qsizetype at = 0; at + kBytes <= all.size(); at += kBytes) {
        frames << QImage(reinterpret_cast<const uchar*>(all.constData() + at), 64, 48, 64 * 3,
                         QImage::Format_RGB888)
                      .copy();
    }
    return frames;
}

QImage Small(const QImage& picture) {
    return picture.scaled(64, 48, Qt::IgnoreAspectRatio, Qt::FastTransformation)
        .convertToFormat(QImage::Format_RGB888);
}

double MeanLevel(const QImage& picture) {
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    double sum = 0.0;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) sum += qGray(rgb.pixel(x, y));
    return sum / std::max(1, rgb.width() * rgb.height());
}


}  // namespace

class StaggeredWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void cleanup() {
        if (m_window) m_window->Menu(32776);  // Close All File
        m_window.reset();
        kvx_force_av_sync(0);
        SetRangeTargetChooser(nullptr);
    }

    // The recordings: two cameras switched on 1.5 s and 3 s after the
    // others; a preroll and a late start where every file's times are
    // moved; the first of them split in the AV-sync mode.
    void panesShowEachCameraAtTheRecordingTime_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("avSync");
        QTest::newRow("cameras 2 and 4 late") << "staggered" << false;
        QTest::newRow("preroll, every file moved") << "staggered_preroll" << false;
        QTest::newRow("AV-sync") << "staggered" << true;
    }

    void panesShowEachCameraAtTheRecordingTime() {
        QFETCH(QString, name);
        QFETCH(bool, avSync);
        Open(name, avSync);
        const double last = *std::max_element(m_starts.begin(), m_starts.end());
        // The total reaches to the end of the camera that started last.
        const double total = m_window->Text(kTotalStatic).toDouble();
        QVERIFY2(std::abs(total - (last + m_frames[LastCamera()].size() / kFramesPerSecond)) < 0.1,
                 qPrintable(QString("total %1").arg(total)));

        m_window->Click(1020);  // Stop: the recording's start
        CheckPanes("stopped");
        SeekTo(last + 0.5);
        CheckPanes("after a seek past every camera's start");
        SeekTo(m_starts[LastCamera()] - 0.6);
        CheckPanes("after a seek before the last camera's start");
        for (int i = 0; i < 3; ++i) QTest::keyClick(&m_window->dlg(), Qt::Key_Period);
        CheckPanes("after three frame steps");
        // Playing on past the last camera's start.
        m_window->Click(1016);
        QTest::qWait(1200);
        m_window->Click(1017);
        CheckPanes("played across the last camera's start, paused");
        QTest::keyClick(&m_window->dlg(), Qt::Key_BracketRight);
        SeekTo(std::max(0.0, m_starts[LastCamera()] - 0.8));
        m_window->Click(1016);
        QTest::qWait(700);
        m_window->Click(1017);
        CheckPanes("played at twice the speed, paused");
    }

    // A range marked on the recording's clock, cut as channel files: every
    // channel's file begins at its key picture at or before the range's
    // start on the recording's clock; a camera that began after the range
    // has no file.
    void exportedRangeStartsAtOneRecordingTime() {
        Open("staggered", false);
        QTemporaryDir target;
        QVERIFY(target.isValid());
        SetRangeTargetChooser([&target](QWidget*, const std::string&) {
            return RangeTarget{target.filePath("range.kvx").toStdString(), RangeFormat::ChannelFile};
        });
        m_window->Click(1020);
        SeekTo(1.7);
        QTest::keyClick(&m_window->dlg(), Qt::Key_I);
        const double in = m_window->Text(kTimeStatic).toDouble();
        SeekTo(2.6);
        QTest::keyClick(&m_window->dlg(), Qt::Key_O);
        const double out = m_window->Text(kTimeStatic).toDouble();
        m_window->Menu(kCmdExportRange);
        QTRY_COMPARE_WITH_TIMEOUT(m_window->messages.boxes.size(), std::size_t(1), 30000);
        const QStringList files = QDir(target.path()).entryList({"*.kvx"}, QDir::Files, QDir::Name);
        QStringList cameras;
        for (int channel = 0; channel < 4; ++channel) {
            const QString suffix = QString("_ch%1").arg(channel + 1);
            auto file = std::find_if(files.begin(), files.end(),
                                     [&](const QString& f) { return f.contains(suffix); });
            if (m_starts[channel] >= out) {
                QVERIFY2(file == files.end(), qPrintable(files.join(' ')));
                continue;
            }
            QVERIFY2(file != files.end(), qPrintable(files.join(' ') + " lacks " + suffix));
            const QList<QImage> cut = SmallFrames(target.filePath(*file));
            QVERIFY(!cut.isEmpty());
            const int first = Closest(channel, cut.front());
            QVERIFY(first >= 0);
            const double begins = m_starts[channel] + first / kFramesPerSecond;
            const double key = std::max(in - m_starts[channel], 0.0) + m_starts[channel];
            // At the key picture at or before the start: within one key
            // interval (1 s) before it, never after it.
            QVERIFY2(begins <= key + 0.001 && begins > key - 1.0 - 0.001,
                     qPrintable(QString("channel %1 begins at %2 s, range %3..%4 s")
                                    .arg(channel + 1)
                                    .arg(begins)
                                    .arg(in)
                                    .arg(out)));
            cameras << QString::number(channel + 1);
        }
        QCOMPARE(cameras.join(','), QString("1,2,3"));
    }

  private:
    void Open(const QString& name, bool avSync) {
        kvx_force_av_sync(avSync ? 1 : 0);
        m_window = std::make_unique<WindowHarness>();
        QVERIFY(m_window->valid());
        m_window->dlg().show();
        const std::string recording = RecordingFile(name.toStdString() + ".kvx");
        m_window->Load({recording});
        QVERIFY(m_window->messages.boxes.empty());
        m_starts = CameraStarts(recording);
        const auto* open = m_window->dlg().Session().Current();
        QVERIFY(open != nullptr && open->graphs.size() == 4);
        for (int channel = 0; channel < 4; ++channel) {
            m_frames[channel] = SmallFrames(QString::fromStdString(open->ChannelPath(channel)));
            QVERIFY(m_frames[channel].size() >= 25);
        }
    }

    int LastCamera() const {
        return static_cast<int>(std::max_element(m_starts.begin(), m_starts.end()) - m_starts.begin());
    }

    // A click on the timeline about `seconds` into the recording.
    void SeekTo(double seconds) {
        const double total = m_window->Text(kTotalStatic).toDouble();
        QVERIFY(total > 0.0);
        QTRY_VERIFY(m_window->Trackbar()->findChild<QWidget*>("activity-strips")->isVisible());
        QVERIFY(m_window->ClickTimeline(seconds / total) >= 0);
    }

    QWidget* Picture(int channel) const { return VideoWindowIn(m_window->Item(1004 + channel)); }

    // The frame of `channel` closest to `picture`; -1 when none is close.
    int Closest(int channel, const QImage& picture) const {
        int best = -1;
        double closest = kSamePicture;
        for (int f = 0; f < m_frames[channel].size(); ++f) {
            const double d = MeanDifference(picture, m_frames[channel][f]);
            if (d < closest) {
                closest = d;
                best = f;
            }
        }
        return best;
    }

    // Every pane shows its camera's picture for the time the window shows
    // (within one frame), or black before the camera's first picture.
    void CheckPanes(const char* step) {
        QTest::qWait(100);
        const double at = m_window->Text(kTimeStatic).toDouble();
        QString report;
        const bool settled = QTest::qWaitFor(
            [&] {
                report.clear();
                bool all = true;
                for (int channel = 0; channel < 4; ++channel) {
                    QWidget* picture = Picture(channel);
                    if (picture == nullptr) return false;
                    const QImage shown = picture->grab().toImage();
                    const double file = at - m_starts[channel];
                    const int frames = static_cast<int>(m_frames[channel].size());
                    QString got;
                    bool good = false;
                    if (file < -1.0 / kFramesPerSecond) {
                        const double level = MeanLevel(shown);
                        good = level < 12.0;
                        got = QString("level %1, want black").arg(level);
                    } else if (file < 1.0 / kFramesPerSecond) {
                        good = true;  // the first picture is due about now
                    } else {
                        const int want = std::min(
                            static_cast<int>(std::floor(file * kFramesPerSecond + 1e-6)), frames - 1);
                        const int frame = Closest(channel, Small(shown));

                        good = frame >= 0 && std::abs(frame - want) <= 1;
                        got = QString("frame %1, want %2").arg(frame).arg(want);
                    }
                    if (!good) report += QString(" channel %1: %2;").arg(channel + 1).arg(got);
                    all = all && good;
                }
                return all;
            },
            5000);
        QVERIFY2(settled, qPrintable(QString("%1 at %2 s:%3").arg(step).arg(at).arg(report)));
    }

    std::unique_ptr<WindowHarness> m_window;
    std::array<double, 4> m_starts{};
    QList<QImage> m_frames[4];
};

QTEST_MAIN(StaggeredWindowTest)
#include "staggered_window_test.moc"
