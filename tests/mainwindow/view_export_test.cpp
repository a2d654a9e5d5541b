// "Export view" through the real window: the MP4 file it writes is checked
// with ffprobe (H.264 main profile 4:2:0 with AAC, 1280x960, the index
// first, as long as the range) and frame by frame with ffmpeg's decode of
// the channel files at the same recording times, turned and fitted as the
// quadrant shows them; black where a channel is switched off or its camera
// has not started yet; the recording time burnt in the corner. Cancel and a
// target that cannot be written leave no file.
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "platform/folders.h"
#include "player/mainwindow/control_ids.h"
#include "player/mainwindow/file_menu.h"
#include "player/mainwindow/view_target_chooser.h"
#include "player/playback/export/time_burn.h"
#include "recording_manifest.h"
#include "media_probe.h"
#include "reference_frames.h"
#include "window_harness.h"

using namespace korvo::mainwindow;

namespace {

constexpr double kFramesPerSecond = 25.0;
// Quadrants are compared at a quarter of their size: x264's loss and the
// two scalers' rounding stay well under this, a neighbouring frame of the
// moving test pictures does not.
constexpr int kSmallW = 160;
constexpr int kSmallH = 120;
constexpr double kSameFrame = 8.0;
constexpr double kBlack = 6.0;
constexpr int kTimeStatic = 1027;

// Frames of `path` through `filter`, as RGB of `w` x `h`, every decoded
// frame kept as it is stamped.
QList<QImage> Frames(const QString& path, const QString& filter, int w, int h) {
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg",
                 {"-v", "error", "-nostdin", "-i", path, "-map", "0:v", "-fps_mode", "passthrough",
                  "-vf", filter, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    QList<QImage> frames;
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0) return frames;
    const QByteArray all = ffmpeg.readAllStandardOutput();
    const qsizetype bytes = static_cast<qsizetype>(w) * h * 3;
    for (qsizetype at = 0; at + bytes <= all.size(); at += bytes)
        frames << QImage(reinterpret_cast<const uchar*>(all.constData() + at), w, h, w * 3,
                         QImage::Format_RGB888)
                      .copy();
    return frames;
}

// A channel's frames as its quadrant shows them, small: turned, fitted
// into 640x480 keeping the aspect, black bars around.
QList<QImage> QuadrantReference(const QString& channelFile, const QString& turn) {
    return Frames(channelFile,
                  turn +
                      "scale=640:480:force_original_aspect_ratio=decrease,"
                      "pad=640:480:-1:-1:black,scale=160:120:flags=area",
                  kSmallW, kSmallH);
}

// The export's frames at a quarter size: each quadrant 160x120.
QList<QImage> SmallMosaic(const QString& mp4) {
    return Frames(mp4, "scale=320:240:flags=area", 2 * kSmallW, 2 * kSmallH);
}

// The bottom-right corner of a small quadrant where the time is burnt in,
// painted black: it is checked on its own.
QImage WithoutBurn(QImage part) {
    for (int y = kSmallH - 8; y < kSmallH; ++y)
        for (int x = kSmallW - 44; x < kSmallW; ++x) part.setPixel(x, y, qRgb(0, 0, 0));
    return part;
}

// Quadrant `slot` of a small mosaic frame.
QImage Quadrant(const QImage& mosaic, int slot) {
    const QImage part = mosaic.copy((slot % 2) * kSmallW, (slot / 2) * kSmallH, kSmallW, kSmallH);
    return slot == 3 ? WithoutBurn(part) : part;
}

double MeanLevel(const QImage& image) {
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) sum += qGray(image.pixel(x, y));
    return sum / (image.width() * image.height());
}

// Mono 8 kHz samples of the first sound of `path` from `from` seconds on
// (ffmpeg's decode; an MP4's encoder delay is taken off by its edit list).
QVector<qint16> Sound(const QString& path, double from, double seconds) {
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-nostdin", "-ss", QString::number(from, 'f', 6), "-i",
                            path, "-map", "0:a", "-t", QString::number(seconds, 'f', 6), "-ac", "1",
                            "-ar", "8000", "-f", "s16le", "-"});
    if (!ffmpeg.waitForFinished(30000)) return {};
    const QByteArray pcm = ffmpeg.readAllStandardOutput();
    QVector<qint16> samples(pcm.size() / 2);
    memcpy(samples.data(), pcm.constData(), static_cast<size_t>(samples.size()) * 2);
    return samples;
}

// The shift of `b` against `a`, in samples within +-`reach`, at which the
// two differ least.
int BestLag(const QVector<qint16>& a, const QVector<qint16>& b, int reach) {
    int best = 0;
    double least = -1.0;
    for (int lag = -reach; lag <= reach; ++lag) {
        double sum = 0;
        int count = 0;
        for (int i = reach; i + reach < a.size() && i + reach < b.size(); ++i, ++count)
            sum += std::abs(a[i] - b[i + lag]);
        if (count > 0 && (least < 0 || sum / count < least)) least = sum / count, best = lag;
    }
    return best;
}



// The luma of the time box at the bottom-right corner of a 1280x960 frame
// as our burn draws `text`, and the same region of frame `index` of `mp4`
// decoded by ffmpeg.
const int kBurnW = (korvo::playback::BurnBoxWidth("00:00:00.000") + 1) & ~1;
const int kBurnH = (korvo::playback::BurnBoxHeight() + 1) & ~1;
const int kBurnX = (1280 - korvo::playback::kBurnMargin - kBurnW) & ~1;
const int kBurnY = (960 - korvo::playback::kBurnMargin - kBurnH) & ~1;

QImage ExpectedBurn(const std::string& text) {
    GstVideoInfo info;
    gst_video_info_set_format(&info, GST_VIDEO_FORMAT_I420, 1280, 960);
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, GST_VIDEO_INFO_SIZE(&info), nullptr);
    GstVideoFrame frame;
    QImage crop(kBurnW, kBurnH, QImage::Format_Grayscale8);
    if (gst_video_frame_map(&frame, &info, buffer, GST_MAP_READWRITE)) {
        for (int plane = 0; plane < 3; ++plane) {
            auto* data = static_cast<uchar*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, plane));
            const int rows = plane == 0 ? 960 : 480;
            memset(data, plane == 0 ? 16 : 128,
                   static_cast<size_t>(GST_VIDEO_FRAME_PLANE_STRIDE(&frame, plane)) * rows);
        }
        korvo::playback::BurnTime(frame, text);
        const auto* luma = static_cast<const uchar*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
        const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0);
        for (int y = 0; y < kBurnH; ++y)
            memcpy(crop.scanLine(y), luma + (kBurnY + y) * stride + kBurnX, kBurnW);
        gst_video_frame_unmap(&frame);
    }
    gst_buffer_unref(buffer);
    return crop;
}

QImage BurnOf(const QString& mp4, int index) {
    // The luma plane as coded: a grey conversion would stretch its range.
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-nostdin", "-i", mp4, "-vf",
                            QString("select=eq(n\\,%1),crop=%2:%3:%4:%5")
                                .arg(index)
                                .arg(kBurnW)
                                .arg(kBurnH)
                                .arg(kBurnX)
                                .arg(kBurnY),
                            "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "yuv420p", "-"});
    if (!ffmpeg.waitForFinished(30000)) return {};
    const QByteArray planes = ffmpeg.readAllStandardOutput();
    if (planes.size() < kBurnW * kBurnH) return {};
    return QImage(reinterpret_cast<const uchar*>(planes.constData()), kBurnW, kBurnH, kBurnW,
                  QImage::Format_Grayscale8)
        .copy();
}

double LumaDifference(const QImage& a, const QImage& b) {
    if (a.isNull() || a.size() != b.size()) return 255.0;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            sum += std::abs(a.constScanLine(y)[x] - b.constScanLine(y)[x]);
    return sum / (a.width() * a.height());
}

// Every file in `folder`, hidden ones included.
QStringList FilesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

}  // namespace

class ViewExportTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        m_window = std::make_unique<WindowHarness>();
        QVERIFY(m_window->valid());
        m_window->dlg().show();
        QVERIFY(m_target.isValid());
        SetViewTargetChooser([this](QWidget*, const std::string& proposed) {
            m_proposed = QString::fromStdString(proposed);
            return m_answer;
        });
    }

    void cleanup() {
        if (m_window) m_window->Menu(kCmdCloseAllFiles);
        m_window.reset();
        SetViewTargetChooser(nullptr);
        for (const QString& name : FilesIn(m_target.path())) QFile::remove(m_target.filePath(name));
    }

    // Four channels, channel 2 turned a quarter clockwise and channel 3
    // switched off; a marked range. Every quadrant shows its channel's
    // frame of that recording time, turned as its pane shows it.
    void mosaicShowsTheQuadAsTheWindowDoes() {
        WriteIni("Rotate.ini", "[KorvoMediaPlayer]\nRotationChannel2=1\n");
        Open("quad");
        m_window->Click(1020);  // Stop: the boxes can be changed
        m_window->Click(ChannelBox(2));
        QVERIFY(!m_window->Checked(ChannelBox(2)));
        double in = 0.0;
        double out = 0.0;
        MarkRange(0.7, 1.9, in, out);
        if (QTest::currentTestFailed()) return;
        const QString mp4 = Export(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_E));
        QVERIFY(!mp4.isEmpty());
        QVERIFY2(
            m_proposed.endsWith(QString("quad_%1-%2s.mp4").arg(in, 0, 'f', 3).arg(out, 0, 'f', 3)),
            qPrintable(m_proposed));
        CheckFormat(mp4, out - in);
        // The sound runs through the whole range here, from its start.
        const QJsonObject sound = StreamOf(Probe(mp4), "audio");
        QVERIFY2(
            std::abs(sound["start_time"].toString().toDouble()) < 0.03 &&
                std::abs(sound["duration"].toString().toDouble() - (out - in)) < 0.05,
            qPrintable(QString("sound from %1 s for %2 s")
                           .arg(sound["start_time"].toString(), sound["duration"].toString())));
        // In step: the sound file's samples at the range's start.
        const QVector<qint16> heard = Sound(mp4, 0.0, 0.8);
        const QVector<qint16> recorded = Sound(m_soundFile, in, 0.8);
        QVERIFY(heard.size() > 4000 && recorded.size() > 4000);
        const int lag = BestLag(recorded, heard, 320);
        QVERIFY2(std::abs(lag) <= 8, qPrintable(QString("the sound is %1 ms off").arg(lag / 8.0)));
        CheckQuadrants(mp4, in, {0, 0, 0, 0}, {"", "transpose=clock,", "", ""},
                       {true, true, false, true});
        CheckBurn(mp4, in);
    }

    // Cameras 2 and 4 switched on 1.5 s and 3 s after the others, each
    // filming 2 s: over a range across both starts, each quadrant is black
    // until its camera's first picture, then in step with it, and black
    // again after its last.
    void staggeredCamerasStayInStep() {
        Open("staggered");
        const std::array<double, 4> starts = CameraStarts(RecordingFile("staggered.kvx"));
        QVERIFY(starts[1] > 1.0 && starts[3] > 2.5);
        double in = 0.0;
        double out = 0.0;
        MarkRange(1.0, 3.5, in, out);
        if (QTest::currentTestFailed()) return;
        const QString mp4 = Export();
        QVERIFY(!mp4.isEmpty());
        CheckFormat(mp4, out - in);
        CheckQuadrants(mp4, in, starts, {"", "", "", ""}, {true, true, true, true});
    }

    // The quality kept in the settings decides how much the pictures may
    // lose: a coarser value makes a smaller file of the same range.
    void qualitySettingChangesTheFile() {
        Open("quad");
        double in = 0.0;
        double out = 0.0;
        MarkRange(0.5, 1.5, in, out);
        if (QTest::currentTestFailed()) return;
        WriteIni("Export.ini", "[ExportView]\nQuality=14\n");
        const QString fine = Export();
        QVERIFY(!fine.isEmpty());
        const qint64 fineSize = QFileInfo(fine).size();
        QFile::remove(fine);
        WriteIni("Export.ini", "[ExportView]\nQuality=40\n");
        const QString coarse = Export();
        QVERIFY(!coarse.isEmpty());
        const qint64 coarseSize = QFileInfo(coarse).size();
        QVERIFY2(coarseSize * 2 < fineSize,
                 qPrintable(QString("%1 vs %2").arg(coarseSize).arg(fineSize)));
    }

    // Cancel in the progress window: the export stops, no box, and nothing
    // is left in the folder (not even the unfinished file).
    void cancelLeavesNoFile() {
        Open("sync");
        m_answer = m_target.filePath("cancelled.mp4").toStdString();
        m_window->Menu(kCmdExportView);
        QPointer<QProgressDialog> progress;
        QTRY_VERIFY((progress = m_window->dlg().findChild<QProgressDialog*>()) != nullptr &&
                    progress->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(progress->value() > 0, 30000);
        QVERIFY2(!FilesIn(m_target.path()).isEmpty(), "the export writes nothing while it runs");
        auto* cancel = progress->findChild<QPushButton*>();
        QVERIFY(cancel != nullptr);
        QTest::mouseClick(cancel, Qt::LeftButton);
        QTRY_VERIFY(!progress || !progress->isVisible());
        QTest::qWait(300);
        QVERIFY2(FilesIn(m_target.path()).isEmpty(),
                 qPrintable(FilesIn(m_target.path()).join(' ')));
        QVERIFY(m_window->messages.boxes.empty());
    }

    // A target that cannot be written: the box says why, and no file is
    // left, neither the target nor the unfinished one. A folder that is a
    // file fails before anything runs; a target that is a folder only
    // when the finished file is put in its place.
    void unwritableTargetTellsWhy_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("folder is a file") << "plain-file"
                                          << "Not a directory";
        QTest::newRow("target is a folder") << "folder-target"
                                            << "Is a directory";
        QTest::newRow("read-only folder") << "read-only"
                                          << "Permission denied";
    }

    void unwritableTargetTellsWhy() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const QString path = m_target.filePath(kind);
        QString answer = path + "/view.mp4";
        if (kind == "plain-file") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (kind == "folder-target") {
            QVERIFY(QDir().mkdir(path));
            answer = path;
        } else {
            if (geteuid() == 0) QSKIP("root writes into read-only folders");
            QVERIFY(QDir().mkdir(path));
            QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
        }
        Open("quad");
        m_answer = answer.toStdString();
        m_window->Menu(kCmdExportView);
        QTRY_COMPARE_WITH_TIMEOUT(m_window->messages.boxes.size(), std::size_t(1), 60000);
        const QString text = QString::fromStdString(m_window->messages.boxes[0].text);
        QVERIFY2(text.contains("Export view failed") && text.contains(reason), qPrintable(text));
        QPointer<QProgressDialog> progress = m_window->dlg().findChild<QProgressDialog*>();
        QTRY_VERIFY(!progress || !progress->isVisible());
        QCOMPARE(FilesIn(m_target.path()),
                 kind == "plain-file" ? QStringList{kind} : QStringList());
        if (kind != "plain-file") {
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QCOMPARE(FilesIn(path), QStringList());
        }
    }

  private:
    void WriteIni(const QString& name, const QByteArray& text) {
        const QString folder = QString::fromStdString(korvo::platform::PlayerConfigFolder());
        QVERIFY(QDir().mkpath(folder));
        QFile file(folder + "/" + name);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    void Open(const QString& name) {
        m_window->Load({RecordingFile(name.toStdString() + ".kvx")});
        QVERIFY(m_window->messages.boxes.empty());
        const auto* open = m_window->dlg().Session().Current();
        QVERIFY(open != nullptr && open->graphs.size() == 4);
        for (int channel = 0; channel < 4; ++channel)
            m_channelFiles[channel] = QString::fromStdString(open->ChannelPath(channel));
        m_soundFile =
            open->audioGraph ? QString::fromStdString(open->audioGraph->mFilePath) : QString();
        m_answer = m_target.filePath("view.mp4").toStdString();
    }

    // Marks the range with i and o at clicks on the timeline near `from`
    // and `to`; `in` and `out` as the window's time showed them.
    void MarkRange(double from, double to, double& in, double& out) {
        m_window->Click(1020);
        const double total = m_window->Text(1028).toDouble();
        QTRY_VERIFY(m_window->Trackbar()->findChild<QWidget*>("activity-strips")->isVisible());
        m_window->ClickTimeline(from / total);
        QTest::keyClick(&m_window->dlg(), Qt::Key_I);
        in = m_window->Text(kTimeStatic).toDouble();
        m_window->ClickTimeline(to / total);
        QTest::keyClick(&m_window->dlg(), Qt::Key_O);
        out = m_window->Text(kTimeStatic).toDouble();
        QVERIFY(out > in);
    }

    // Runs the command (by its shortcut when one is given) and waits for
    // its box; the file written, or "" when the box says otherwise.
    QString Export(const QKeySequence& keys = {}) {
        const std::size_t before = m_window->messages.boxes.size();
        if (keys.isEmpty())
            m_window->Menu(kCmdExportView);
        else
            QTest::keySequence(&m_window->dlg(), keys);
        if (!QTest::qWaitFor([&] { return m_window->messages.boxes.size() > before; }, 120000))
            return {};
        const QString text = QString::fromStdString(m_window->messages.boxes.back().text);
        const QString path = QString::fromStdString(m_answer);
        if (!text.contains("written") || !text.contains(path)) {
            qWarning("%s", qPrintable(text));
            return {};
        }
        return path;
    }

    void CheckFormat(const QString& mp4, double length) {
        const QJsonObject probe = Probe(mp4);
        const QJsonObject video = StreamOf(probe, "video");
        const QJsonObject sound = StreamOf(probe, "audio");
        QCOMPARE(video["codec_name"].toString(), QString("h264"));
        QCOMPARE(video["profile"].toString(), QString("Main"));
        QCOMPARE(video["pix_fmt"].toString(), QString("yuv420p"));
        QCOMPARE(video["width"].toInt(), 1280);
        QCOMPARE(video["height"].toInt(), 960);
        QCOMPARE(sound["codec_name"].toString(), QString("aac"));
        const double duration = video["duration"].toString().toDouble();
        QVERIFY2(std::abs(duration - length) <= 1.0 / kFramesPerSecond + 1e-6,
                 qPrintable(QString("video %1 s, range %2 s").arg(duration).arg(length)));
        // The index before the data: a browser plays it while it loads.
        QFile file(mp4);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray head = file.read(1 << 16);
        const qsizetype moov = head.indexOf("moov");
        QVERIFY2(moov > 0 && moov < head.indexOf("mdat"), "the index is not first");
    }

    // Every fifth frame of the export: each quadrant shows its channel's
    // frame at the recording time (black before the camera's start, after
    // its last picture, and for a channel not shown).
    void CheckQuadrants(const QString& mp4, double in, const std::array<double, 4>& starts,
                        const std::array<QString, 4>& turns, const std::array<bool, 4>& shown) {
        const QList<QImage> mosaic = SmallMosaic(mp4);
        QVERIFY(mosaic.size() > 10);
        std::array<QList<QImage>, 4> reference;
        for (int c = 0; c < 4; ++c) {
            if (!shown[c]) continue;
            reference[c] = QuadrantReference(m_channelFiles[c], turns[c]);
            QVERIFY(reference[c].size() >= 25);
        }
        QString report;
        for (int k = 0; k < mosaic.size(); k += 5) {
            const double t = in + k / kFramesPerSecond;
            for (int c = 0; c < 4; ++c) {
                const QImage part = Quadrant(mosaic[k], c);
                const double file = (t - starts[c]) * kFramesPerSecond;
                const double frames = reference[c].size();
                if (!shown[c] || file < -0.05 || file > frames + 0.05) {
                    if (MeanLevel(part) > kBlack)
                        report += QString(" t=%1 channel %2 not black;").arg(t).arg(c + 1);
                    continue;
                }
                // On a frame boundary either neighbour may count.
                const int want = static_cast<int>(std::floor(file + 1e-6));
                // GStreamer's ASF reader does not hand over a file's last
                // picture (the panes never show it either): black there.
                if (want == reference[c].size() - 1 && MeanLevel(part) <= kBlack) continue;
                const bool edge = std::abs(file - std::round(file)) < 0.05;
                double best = 255.0;
                int frame = -1;
                for (int f = 0; f < reference[c].size(); ++f) {
                    const double d = MeanDifference(
                        part, c == 3 ? WithoutBurn(reference[c][f]) : reference[c][f]);
                    if (d < best) best = d, frame = f;
                }
                const bool match =
                    best < kSameFrame &&
                    (frame == want || (edge && std::abs(frame - std::lround(file)) <= 1 &&
                                       std::abs(frame - want) <= 1));
                if (!match)
                    report += QString(" t=%1 channel %2: frame %3 (difference %4), want %5;")
                                  .arg(t)
                                  .arg(c + 1)
                                  .arg(frame)
                                  .arg(best)
                                  .arg(want);
            }
        }
        QVERIFY2(report.isEmpty(), qPrintable(report));
    }

    // The corner shows the recording time of its frame, as the window's
    // time counts it, and no other.
    void CheckBurn(const QString& mp4, double in) {
        for (int k : {0, 13}) {
            const double t = in + k / kFramesPerSecond;
            const QImage shown = BurnOf(mp4, k);
            const double right =
                LumaDifference(shown, ExpectedBurn(korvo::playback::FormatBurnTime(t)));
            const double wrong =
                LumaDifference(shown, ExpectedBurn(korvo::playback::FormatBurnTime(t + 1.111)));
            QVERIFY2(right < 4.0 && wrong > right + 4.0,
                     qPrintable(QString("frame %1: %2 against %3").arg(k).arg(right).arg(wrong)));
        }
    }

    std::unique_ptr<WindowHarness> m_window;
    QTemporaryDir m_target;
    std::string m_answer;
    QString m_proposed;
    std::array<QString, 4> m_channelFiles;
    QString m_soundFile;
};

QTEST_MAIN(ViewExportTest)
#include "view_export_test.moc"
