// "Export evidence" through the window with real graphs on a simulator
// recording: the package's manifest against sha256sum, its channel files
// decoded by ffmpeg against the pictures the simulator put in, its stills
// against ffmpeg's picture at the range's start (turned as the pane shows
// it), kvxsplit --verify on it, the recording untouched; Cancel and a
// failure leave nothing behind.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <memory>

#include "media_probe.h"
#include "player/mainwindow/evidence_folder_chooser.h"
#include "player/mainwindow/file_menu.h"
#include "reference_frames.h"
#include "window_harness.h"

using namespace korvo::mainwindow;

namespace {

// Our colour conversion differs a little from ffmpeg's.
constexpr double kSamePicture = 8.0;
// A still's colour formulas take luma at full range; so does ffmpeg with
// this filter.
constexpr char kFullRange[] = "scale=in_range=full:out_range=full:flags=neighbor";
constexpr int kFrameMs = 40;  // the simulator's 25 pictures a second

QByteArray Tool(const QString& program, const QStringList& args, bool* ok = nullptr) {
    QProcess process;
    process.start(program, args);
    const bool done = process.waitForFinished(60000) && process.exitCode() == 0;
    if (ok) *ok = done;
    return process.readAllStandardOutput();
}

QString Sha256Sum(const QString& path) {
    return QString::fromLatin1(Tool("sha256sum", {path}).left(64));
}

// MD5 of each decoded yuv420p picture, as the simulator's manifest has them.
QStringList PictureHashes(const QString& path) {
    QStringList hashes;
    const QByteArray out =
        Tool("ffmpeg", {"-v", "error", "-i", path, "-map", "0:v", "-fps_mode", "passthrough",
                        "-pix_fmt", "yuv420p", "-f", "framemd5", "-"});
    for (const QByteArray& line : out.split('\n')) {
        const QList<QByteArray> fields = line.split(',');
        if (!line.startsWith('#') && fields.size() == 6) hashes << fields[5].trimmed();
    }
    return hashes;
}

// The simulator's pictures of `channel` from the range's key picture to
// its end: ms counted from the channel's first key picture.
QStringList ExpectedPictures(const QString& recording, int channel, int inMs, int outMs) {
    QFile file(recording + ".json");
    if (!file.open(QIODevice::ReadOnly)) return {};
    for (const QJsonValue& c : QJsonDocument::fromJson(file.readAll())["channels"].toArray()) {
        if (c["channel"].toInt() != channel) continue;
        const QJsonArray frames = c["frames"].toArray();
        const int first = c["first_key_position"].toInt();
        const int base = frames[first]["time_ms"].toInt();
        int key = 0;
        for (int i = first; i < frames.size(); ++i)
            if (frames[i]["key"].toBool() && frames[i]["time_ms"].toInt() - base <= inMs)
                key = frames[i]["time_ms"].toInt() - base;
        QStringList md5;
        for (int i = first; i < frames.size(); ++i) {
            const int ms = frames[i]["time_ms"].toInt() - base;
            if (ms >= key && ms < outMs) md5 << frames[i]["md5"].toString();
        }
        return md5;
    }
    return {};
}

// ffmpeg's first picture of `file` at or after `seconds` of its own time,
// through `turn` (an ffmpeg filter followed by a comma, or empty).
QImage PictureAt(const QString& file, double seconds, const QString& turn) {
    const QList<QImage> frames =
        AllFrames(file, QString("setpts=PTS-STARTPTS,select=gte(t\\,%1),%2%3")
                            .arg(seconds, 0, 'f', 3)
                            .arg(turn, kFullRange));
    return frames.isEmpty() ? QImage() : frames.first();
}

QJsonObject ReadJson(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

}  // namespace

class EvidenceExportTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        m_target = std::make_unique<QTemporaryDir>();
        QVERIFY(m_target->isValid());
        m_chosen = m_target->path();
        SetEvidenceFolderChooser([this](QWidget*) { return m_chosen.toStdString(); });
        m_window = std::make_unique<WindowHarness>();
        QVERIFY(m_window->valid());
        m_window->dlg().show();
        m_recording = QString::fromStdString(RecordingFile("still3.kvx"));
        m_window->Load({m_recording.toStdString()});
        QCOMPARE(m_window->SplitFolders().size(), 1);
        m_split = m_window->TempRoot() + "/" + m_window->SplitFolders()[0];
        m_window->Click(1020);  // Stop
        QWidget* strips = m_window->Trackbar()->findChild<QWidget*>("activity-strips");
        QVERIFY(strips);
        QTRY_VERIFY(strips->isVisible());
    }

    void cleanup() {
        m_window.reset();
        SetEvidenceFolderChooser(nullptr);
        m_target.reset();
    }

    // Channel 2 turned right; the range marked from about 1.5 s to 3.1 s.
    void packageHoldsTheRangeAndVerifies() {
        for (int box : {1021, 1023, 1024}) m_window->Click(box);  // channel 2 alone
        m_window->Click(1043);                                    // Right
        for (int box : {1021, 1023, 1024}) m_window->Click(box);
        for (int box = 1021; box <= 1024; ++box) QVERIFY(m_window->Checked(box));
        const QByteArray sourceHash = Checksum(m_recording.toStdString());
        const QDateTime sourceTime = QFileInfo(m_recording).lastModified();
        MarkRange(1.5, 3.1);

        m_window->Menu(kCmdExportEvidence);
        const QString package = WaitForPackage();
        QVERIFY2(!package.isEmpty(), FirstMessage().c_str());
        QVERIFY2(QFileInfo(package).fileName().startsWith("still3_evidence_"), qPrintable(package));
        const QJsonObject manifest = ReadJson(package + "/manifest.json");
        QCOMPARE(manifest["format_version"].toInt(), 1);
        QVERIFY(!manifest["program"]["version"].toString().isEmpty());
        QVERIFY(manifest["exported_utc"].toString().endsWith("Z"));
        QCOMPARE(manifest["source"]["path"].toString(), m_recording);
        QCOMPARE(manifest["source"]["sha256"].toString(), Sha256Sum(m_recording));
        QCOMPARE(manifest["source"]["size"].toInteger(), QFileInfo(m_recording).size());
        const double in = manifest["range"]["start_seconds"].toDouble();
        const double out = manifest["range"]["end_seconds"].toDouble();
        QVERIFY2(std::abs(in - m_in) < 0.0005 && std::abs(out - m_out) < 0.0005,
                 qPrintable(QString("%1..%2 for %3..%4").arg(in).arg(out).arg(m_in).arg(m_out)));
        QCOMPARE(manifest["range"]["start_shown"].toString(), m_inShown);

        // Every output there with its size and hash; nothing unlisted.
        QStringList listed{"manifest.json"};
        for (const QJsonValue& output : manifest["outputs"].toArray()) {
            const QString file = package + "/" + output["name"].toString();
            listed << output["name"].toString();
            QVERIFY2(QFileInfo::exists(file), qPrintable(file));
            QCOMPARE(output["sha256"].toString(), Sha256Sum(file));
            QCOMPARE(output["size"].toInteger(), QFileInfo(file).size());
        }
        QStringList present = QDir(package).entryList(QDir::Files | QDir::Hidden);
        listed.sort();
        present.sort();
        QCOMPARE(present, listed);

        const QJsonArray channels = manifest["channels"].toArray();
        QCOMPARE(channels.size(), 4);
        for (int k = 0; k < 4; ++k) {
            const int number = channels[k]["number"].toInt();
            QCOMPARE(number, k + 1);
            const QString kvx = QString("channel%1.kvx").arg(number);
            const QString png = QString("channel%1_start.png").arg(number);
            QCOMPARE(channels[k]["files"].toArray().toVariantList(), QVariantList({png, kvx}));
            // The range's pictures, from the key picture at or before its start.
            const QStringList expected =
                ExpectedPictures(m_recording, number, qRound(in * 1000), qRound(out * 1000));
            QVERIFY(expected.size() > 10);
            QCOMPARE(PictureHashes(package + "/" + kvx), expected);
            // The still is the channel's picture at the range's start, as shown.
            const QString turn = number == 2 ? "transpose=clock," : "";
            const QImage reference =
                PictureAt(QString("%1/Video%2.kvx").arg(m_split).arg(number), in, turn);
            const QImage still(package + "/" + png);
            QVERIFY2(!still.isNull() && !reference.isNull(), qPrintable(png));
            const double difference = MeanDifference(still, reference);
            QVERIFY2(difference < kSamePicture,
                     qPrintable(QString("%1: %2 from ffmpeg's").arg(png).arg(difference)));
        }
        const QImage turned(package + "/channel2_start.png");
        QVERIFY(turned.height() > turned.width());  // 160 x 128 turned upright

        // The view's movie, as Export view writes it: H.264 and AAC over the range.
        QVERIFY(listed.contains("view.mp4"));
        const QJsonObject movie = Probe(package + "/view.mp4");
        QStringList codecs;
        for (const QJsonValue& stream : movie["streams"].toArray())
            codecs << stream["codec_name"].toString();
        QCOMPARE(codecs.size(), 2);
        QVERIFY2(codecs.contains("h264") && codecs.contains("aac"), qPrintable(codecs.join(',')));
        const double length = movie["format"]["duration"].toString().toDouble();
        QVERIFY2(std::abs(length - (out - in)) < 0.1,
                 qPrintable(QString("%1 s for a range of %2 s").arg(length).arg(out - in)));

        QProcess verify;
        verify.start(KORVO_KVXSPLIT, {"--verify", package});
        QVERIFY(verify.waitForFinished(60000));
        QVERIFY2(verify.exitCode() == 0, verify.readAllStandardOutput().constData());
        TamperedPackageFailsNamingTheFile(package, listed);

        QCOMPARE(Checksum(m_recording.toStdString()), sourceHash);
        QCOMPARE(QFileInfo(m_recording).lastModified(), sourceTime);
    }

    // With no range marked the package holds the whole recording.
    void withoutMarksTheWholeRecording() {
        m_window->Menu(kCmdExportEvidence);
        const QString package = WaitForPackage();
        QVERIFY(!package.isEmpty());
        const QJsonObject manifest = ReadJson(package + "/manifest.json");
        QCOMPARE(manifest["range"]["start_seconds"].toDouble(), 0.0);
        QVERIFY(std::abs(manifest["range"]["end_seconds"].toDouble() -
                         m_window->Text(1028).toDouble()) < 0.001);
        QCOMPARE(manifest["outputs"].toArray().size(), 9);  // 4 stills, 4 channel files, the movie
    }

    void cancelLeavesNothing() {
        MarkRange(0.2, 3.8);
        m_window->Menu(kCmdExportEvidence);
        QProgressDialog* progress = Progress();
        QVERIFY(progress);
        QPushButton* cancel = progress->findChild<QPushButton*>();
        QVERIFY(cancel);
        cancel->click();
        QTest::qWait(500);
        QVERIFY(
            QDir(m_target->path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
        QVERIFY(m_window->messages.boxes.empty());
        // The window takes the next export.
        m_window->Menu(kCmdExportEvidence);
        QVERIFY(!WaitForPackage().isEmpty());
    }

    // The window going while the stills are being taken ends the export
    // before the recording's graphs go, and leaves nothing.
    void windowGoneDuringTheExportLeavesNothing() {
        m_window->Menu(kCmdExportEvidence);
        QVERIFY(Progress());
        m_window.reset();
        QVERIFY(
            QDir(m_target->path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    }

    // A folder that cannot be made: the user is told why, nothing is left.
    void failureSaysWhyAndLeavesNothing() {
        QFile blocker(m_target->filePath("a file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        m_chosen = blocker.fileName();
        m_window->Menu(kCmdExportEvidence);
        QTRY_COMPARE_WITH_TIMEOUT(m_window->messages.boxes.size(), std::size_t(1), 10000);
        const std::string& text = m_window->messages.boxes[0].text;
        QVERIFY2(text.find("cannot be made") != std::string::npos, text.c_str());
        QCOMPARE(QDir(m_target->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList({"a file"}));
    }

  private:
    // One byte of each output changed in turn, then one output removed:
    // `kvxsplit --verify` fails and names that file, and no other.
    static void TamperedPackageFailsNamingTheFile(const QString& package,
                                                  const QStringList& listed) {
        const auto verify = [&](const QString& named, const char* word) {
            QProcess check;
            check.start(KORVO_KVXSPLIT, {"--verify", package});
            QVERIFY(check.waitForFinished(60000));
            const QString said = QString::fromUtf8(check.readAllStandardOutput());
            QVERIFY2(check.exitCode() == 1, qPrintable(said));
            QVERIFY2(said.contains(QString("%1: %2 (").arg(word, named)), qPrintable(said));
            QCOMPARE(said.count(" ("), 1);
        };
        for (const QString& name : listed) {
            if (name == "manifest.json") continue;
            QFile file(package + "/" + name);
            QVERIFY(file.open(QIODevice::ReadWrite));
            const qint64 middle = file.size() / 2;
            QVERIFY(file.seek(middle));
            const QByteArray byte = file.read(1);
            QVERIFY(file.seek(middle));
            file.write(QByteArray(1, static_cast<char>(byte[0] ^ 0x01)));
            file.close();
            verify(name, "changed");
            QVERIFY(file.open(QIODevice::ReadWrite) && file.seek(middle));
            file.write(byte);
            file.close();
        }
        QVERIFY(QFile::remove(package + "/channel3_start.png"));
        verify("channel3_start.png", "missing");
    }

    // Seeks near `seconds` off a picture's boundary (so that "the picture
    // at the start" is one picture for ffmpeg and for us) and returns the
    // time the window shows.
    double SeekNear(double seconds) {
        const double total = m_window->Text(1028).toDouble();
        double at = 0.0;
        for (double share = seconds / total; share < 1.0; share += 0.003) {
            m_window->ClickTimeline(share);
            at = m_window->Text(1027).toDouble();
            const int offset = qRound(at * 1000) % kFrameMs;
            if (offset > 5 && offset < kFrameMs - 5) break;
        }
        return at;
    }

    void MarkRange(double from, double to) {
        m_in = SeekNear(from);
        m_inShown = m_window->Text(1027) + " s";
        QTest::keyClick(&m_window->dlg(), Qt::Key_I);
        m_out = SeekNear(to);
        QTest::keyClick(&m_window->dlg(), Qt::Key_O);
        QVERIFY(m_out > m_in + 0.5);
    }

    std::string FirstMessage() const {
        return m_window->messages.boxes.empty() ? std::string() : m_window->messages.boxes[0].text;
    }

    // The export's progress window while it is shown.
    QProgressDialog* Progress() {
        for (QProgressDialog* dialog : m_window->dlg().findChildren<QProgressDialog*>())
            if (dialog->isVisible() && dialog->windowTitle() == "Export evidence") return dialog;
        return nullptr;
    }

    // The package folder once the export has ended with its manifest
    // written; "" when none came within a minute.
    QString WaitForPackage() {
        QString package;
        const bool ended = QTest::qWaitFor(
            [&] {
                const QStringList entries =
                    QDir(m_target->path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
                if (entries.size() != 1 || Progress() != nullptr) return false;
                package = m_target->filePath(entries[0]);
                return QFileInfo::exists(package + "/manifest.json");
            },
            60000);
        return ended ? package : QString();
    }

    std::unique_ptr<QTemporaryDir> m_target;
    QString m_chosen;
    std::unique_ptr<WindowHarness> m_window;
    QString m_recording;
    QString m_split;
    double m_in = 0.0;
    double m_out = 0.0;
    QString m_inShown;
};

QTEST_MAIN(EvidenceExportTest)
#include "evidence_export_test.moc"
