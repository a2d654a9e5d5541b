// The activity timeline and the range export through the window: a real
// split of a recording whose channel 3 films a still scene while channel 1
// moves, stand-in graphs that carry the split files' paths, the strips'
// pixels, the marks drawn on the trackbar, and the exported files (AVI and
// channel files) decoded by ffmpeg against the pictures the simulator put in.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "fake_graph.h"
#include "player/mainwindow/file_menu.h"
#include "player/mainwindow/range_target_chooser.h"
#include "window_harness.h"

using namespace korvo::mainwindow;

namespace {

QByteArray Tool(const QString& program, const QStringList& args, bool* ok = nullptr) {
    QProcess process;
    process.start(program, QStringList{"-v", "error"} + args);
    const bool done = process.waitForFinished(60000) && process.exitCode() == 0;
    if (ok) *ok = done;
    return process.readAllStandardOutput();
}

// MD5 of each decoded yuv420p picture, as the simulator's manifest has them.
QStringList PictureHashes(const QString& path) {
    QStringList hashes;
    const QByteArray out = Tool("ffmpeg", {"-i", path, "-map", "0:v", "-fps_mode", "passthrough",
                                           "-pix_fmt", "yuv420p", "-f", "framemd5", "-"});
    for (const QByteArray& line : out.split('\n')) {
        const QList<QByteArray> fields = line.split(',');
        if (!line.startsWith('#') && fields.size() == 6) hashes << fields[5].trimmed();
    }
    return hashes;
}

double SoundSeconds(const QString& path) {
    bool ok = false;
    const QByteArray pcm = Tool("ffmpeg", {"-i", path, "-map", "0:a", "-ac", "1", "-ar", "8000",
                                           "-f", "s16le", "-"}, &ok);
    return ok ? pcm.size() / 2 / 8000.0 : -1.0;
}

struct Picture {
    int ms;  // play time: 0 at the channel's first key picture
    bool key;
    QString md5;
};

// The channel's pictures from its first key picture on, from the manifest.
QList<Picture> ManifestPictures(const QString& recording, int channel) {
    QFile file(recording + ".json");
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QJsonArray channels = QJsonDocument::fromJson(file.readAll())["channels"].toArray();
    for (const QJsonValue& c : channels) {
        if (c["channel"].toInt() != channel) continue;
        const QJsonArray frames = c["frames"].toArray();
        const int first = c["first_key_position"].toInt();
        const int base = frames[first]["time_ms"].toInt();
        QList<Picture> pictures;
        for (int i = first; i < frames.size(); ++i)
            pictures.append({frames[i]["time_ms"].toInt() - base, frames[i]["key"].toBool(),
                             frames[i]["md5"].toString()});
        return pictures;
    }
    return {};
}

// Mean darkness (0 white .. 255 black) of one pixel row between two columns.
double Darkness(const QImage& image, int y, int from, int to) {
    double sum = 0;
    for (int x = from; x < to; ++x) sum += 255 - qGray(image.pixel(x, y));
    return sum / std::max(1, to - from);
}

}  // namespace

class TimelineTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        m_world = std::make_unique<FakeGraphWorld>();
        m_world->otherLength = 4.0;  // as long as the recording's files
        m_window = std::make_unique<WindowHarness>(FakeGraphFactory(m_world.get()));
        QVERIFY(m_window->valid());
        m_target = std::make_unique<QTemporaryDir>();
        QVERIFY(m_target->isValid());
        m_format = RangeFormat::Avi;
        SetRangeTargetChooser([this](QWidget*, const std::string&) {
            return RangeTarget{m_target->filePath("range.avi").toStdString(), m_format};
        });
        m_window->dlg().show();
        m_window->Load({RecordingFile("still3.kvx")});
        QVERIFY(m_world->Live("Video4.kvx") != nullptr);
        m_window->Click(1020);
        m_strips = m_window->Trackbar()->findChild<QWidget*>("activity-strips");
        QVERIFY(m_strips);
        QTRY_VERIFY(m_strips->isVisible());
    }

    void cleanup() {
        SetRangeTargetChooser(nullptr);
        m_window.reset();
        m_world.reset();
        m_target.reset();
    }

    // Strip 1 (moving) is darker than strip 3 (still) all along.
    void stillChannelIsPalerThanMovingOne() {
        const QImage image = m_strips->grab().toImage();
        const int w = image.width();
        const double moving = Darkness(image, 1, w / 10, w * 9 / 10);
        const double still = Darkness(image, 5, w / 10, w * 9 / 10);
        QVERIFY2(moving > still + 40, qPrintable(QString("moving %1, still %2").arg(moving).arg(still)));
        QVERIFY2(still < 40, qPrintable(QString("still %1").arg(still)));
    }

    // The strips are kept as a picture between repaints: it follows the
    // next recording (channel 3 moves there) and a wider trackbar.
    void stripsFollowTheNextRecordingAndTheWidth() {
        QVERIFY(Darkness(m_strips->grab().toImage(), 5, 10, m_strips->width() - 10) < 40);
        m_window->Load({RecordingFile("quad.kvx")});
        QTRY_VERIFY(m_window->dlg().windowTitle().endsWith("quad.kvx"));
        QTRY_VERIFY(Darkness(m_strips->grab().toImage(), 5, 10, m_strips->width() - 10) > 40);

        const int before = m_strips->width();
        QSlider* bar = m_window->Trackbar();
        bar->resize(bar->width() + 200, bar->height());
        QTRY_VERIFY(m_strips->width() >= before + 100);
        const QImage wider = m_strips->grab().toImage();
        QCOMPARE(wider.width(), m_strips->width());
        // The stand-in graphs last 4 s, this recording 3 s: its figures end
        // at three quarters of the trackbar, now further right than before.
        const double gained =
            Darkness(wider, 1, before * 3 / 4 + 5, m_strips->width() * 3 / 4 - 5);
        QVERIFY2(gained > 40, qPrintable(QString("strip 1 past its old end: %1").arg(gained)));
    }

    // A click on the strips seeks every shown channel to the time under it:
    // the left end to 0, the middle to half, the right end to the end.
    void clickSeeksEveryShownChannel_data() {
        QTest::addColumn<double>("share");
        QTest::newRow("start") << 0.0;
        QTest::newRow("middle") << 0.5;
        QTest::newRow("end") << 1.0;
    }

    void clickSeeksEveryShownChannel() {
        QFETCH(double, share);
        const double total = m_window->Text(1028).toDouble();
        QVERIFY(total > 3.0);
        ClickStrips(share);
        for (const char* name : {"Video1.kvx", "Video2.kvx", "Video3.kvx", "Video4.kvx"}) {
            FakeGraphRecord* graph = m_world->Live(name);
            QVERIFY(graph && !graph->seeks.empty());
            QVERIFY2(std::abs(graph->seeks.back() - share * total) < 0.05 * total + 0.02,
                     qPrintable(QString("%1 at %2").arg(name).arg(graph->seeks.back())));
        }
        QVERIFY(std::abs(m_window->TrackbarValue() - share * 1000) < 60);
    }

    // i and o draw their marks on the trackbar where the positions were.
    void marksAreDrawnWhereTheyWereSet() {
        const int in = ClickStrips(0.3);
        QTest::keyClick(&m_window->dlg(), Qt::Key_I);
        const int out = ClickStrips(0.7);
        QTest::keyClick(&m_window->dlg(), Qt::Key_O);
        QTest::qWait(300);
        const QImage bar = m_window->Trackbar()->grab().toImage();
        auto columnOf = [&bar](QColor colour) {
            for (int x = 0; x < bar.width(); ++x)
                if (bar.pixelColor(x, 1) == colour) return x;
            return -1;
        };
        const int green = columnOf(QColor(0, 150, 60));
        const int red = columnOf(QColor(200, 0, 0));
        QVERIFY2(std::abs(green - in) <= 2, qPrintable(QString("%1 vs %2").arg(green).arg(in)));
        QVERIFY2(std::abs(red - out) <= 2, qPrintable(QString("%1 vs %2").arg(red).arg(out)));
    }

    // The exported range of channels 1 and 3, in either form: each file
    // starts at the channel's key picture at or before the start, ends
    // before the end and holds exactly the channel's pictures over that
    // span; an AVI file also the sound of about that span.
    void exportedRangeHoldsTheChannelsPicturesOverIt_data() {
        QTest::addColumn<bool>("channelFiles");
        QTest::newRow("avi") << false;
        QTest::newRow("channel files") << true;
    }

    void exportedRangeHoldsTheChannelsPicturesOverIt() {
        QFETCH(bool, channelFiles);
        m_format = channelFiles ? RangeFormat::ChannelFile : RangeFormat::Avi;
        // Within the recording's 4 s, whatever length the stand-in graphs claim.
        const double total = m_window->Text(1028).toDouble();
        ClickStrips(1.5 / total);
        QTest::keyClick(&m_window->dlg(), Qt::Key_I);
        const double in = m_window->Text(1027).toDouble();
        ClickStrips(3.1 / total);
        QTest::keyClick(&m_window->dlg(), Qt::Key_O);
        const double out = m_window->Text(1027).toDouble();
        QVERIFY(out > in + 0.5);
        for (int channel : {1, 3}) {
            if (m_window->Checked(1021 + channel)) m_window->Click(1021 + channel);
        }
        m_window->Menu(kCmdExportRange);
        QTRY_COMPARE_WITH_TIMEOUT(m_window->messages.boxes.size(), std::size_t(1), 30000);
        const QStringList files = QDir(m_target->path()).entryList(QDir::Files, QDir::Name);
        QCOMPARE(files.size(), 2);
        const QString suffix = channelFiles ? ".kvx" : ".avi";
        QVERIFY2(files[0].endsWith(suffix) && files[1].endsWith(suffix), qPrintable(files.join(' ')));
        const std::string& report = m_window->messages.boxes[0].text;
        QVERIFY2(report.find("2 file(s) written") != std::string::npos, report.c_str());

        const int channels[] = {1, 3};
        for (int k = 0; k < 2; ++k) {
            const QList<Picture> pictures =
                ManifestPictures(QString::fromStdString(RecordingFile("still3.kvx")), channels[k]);
            QVERIFY(!pictures.isEmpty());
            int key = 0;
            for (const Picture& p : pictures)
                if (p.key && p.ms <= qRound(in * 1000)) key = p.ms;
            QVERIFY(key > 0);  // a range that does not begin with the file
            QStringList expected;
            for (const Picture& p : pictures)
                if (p.ms >= key && p.ms < qRound(out * 1000)) expected << p.md5;
            const QString file = m_target->filePath(files[k]);
            QCOMPARE(PictureHashes(file), expected);
            if (channelFiles) continue;
            const double sound = SoundSeconds(file);
            QVERIFY2(std::abs(sound - (qRound(out * 1000) - key) / 1000.0) < 0.15,
                     qPrintable(QString("channel %1: %2 s of sound, key %3 ms, range %4..%5 s")
                                   .arg(channels[k]).arg(sound).arg(key).arg(in).arg(out)));
        }
    }

    // Cancel while channel 1 is cut, or once its cut has ended but before
    // the window heard of it: the report says cancelled, the next channel
    // does not start, and no file is left behind, whole or in part.
    void cancelledCutLeavesNoFile_data() {
        QTest::addColumn<int>("waitMs");
        QTest::newRow("at once") << 0;
        QTest::newRow("after the cut ended") << 500;
    }

    void cancelledCutLeavesNoFile() {
        QFETCH(int, waitMs);
        m_format = RangeFormat::ChannelFile;
        const double total = m_window->Text(1028).toDouble();
        ClickStrips(0.2 / total);
        QTest::keyClick(&m_window->dlg(), Qt::Key_I);
        ClickStrips(3.5 / total);
        QTest::keyClick(&m_window->dlg(), Qt::Key_O);
        m_window->Menu(kCmdExportRange);
        QProgressDialog* progress = m_window->dlg().findChild<QProgressDialog*>();
        QVERIFY(progress && progress->isVisible());
        QVERIFY(progress->labelText().contains("channel 1"));
        QThread::msleep(waitMs);  // no events: the window does not learn of the end
        QPushButton* cancel = progress->findChild<QPushButton*>();
        QVERIFY(cancel);
        cancel->click();
        QTRY_COMPARE_WITH_TIMEOUT(m_window->messages.boxes.size(), std::size_t(1), 30000);
        QVERIFY2(m_window->messages.boxes[0].text.find("cancelled") != std::string::npos,
                 m_window->messages.boxes[0].text.c_str());
        QTest::qWait(200);
        QVERIFY(QDir(m_target->path()).entryList(QDir::Files).isEmpty());
    }

    // Without both marks nothing is written and the user is told how.
    void exportWithoutMarksSaysHow() {
        m_window->Menu(kCmdExportRange);
        QCOMPARE(m_window->messages.boxes.size(), std::size_t(1));
        QVERIFY(m_window->messages.boxes[0].text.find("press i") != std::string::npos);
        QVERIFY(QDir(m_target->path()).entryList(QDir::Files).isEmpty());
    }

  private:
    int ClickStrips(double share) { return m_window->ClickTimeline(share); }

    std::unique_ptr<FakeGraphWorld> m_world;
    std::unique_ptr<WindowHarness> m_window;
    std::unique_ptr<QTemporaryDir> m_target;
    RangeFormat m_format = RangeFormat::Avi;
    QWidget* m_strips = nullptr;
};

QTEST_MAIN(TimelineTest)
#include "timeline_test.moc"
