// Recordings that end early, opened in the window: after the splitter's own
// message (if any) the window offers to play what is there, saying how
// much. Yes plays the salvaged channels as any split recording (each pane
// its own channel's pictures, the sound, seeking; the folder goes when the
// recording closes); No leaves the open as it was without the offer. A
// recording with nothing to salvage gets no offer.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSlider>
#include <QtTest>
#include <cmath>
#include <memory>

#include "fake_graph.h"
#include "reference_frames.h"
#include "window_harness.h"

namespace {

using korvo::platform::MessageAnswer;
using korvo::platform::MessageButtons;

const QString kEofMessage = "The KVX File Parse Error (KVX_ERROR_EOF).....";
constexpr double kFramesPerSecond = 25.0;
// Our scaling and colour conversion differ a little from ffmpeg's.
constexpr double kSamePicture = 8.0;

QJsonObject Manifest(const std::string& recording) {
    QFile file(QString::fromStdString(recording + ".json"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The question, worked out from the simulator's manifest of the recording.
QString Question(const std::string& recording) {
    const QJsonObject manifest = Manifest(recording);
    const QJsonObject cut = manifest.value("cut").toObject();
    const int there = cut.value("whole_packets").toInt();
    const QString seconds = QString::number(cut.value("end_ms").toDouble() / 1000.0, 'f', 1);
    const QString packets =
        cut.value("unfinished_header").toBool()
            ? QString("its header was never finished; %1 packets are there").arg(there)
            : QString("%1 of %2 packets are there")
                  .arg(there)
                  .arg(manifest.value("header").toObject().value("packet_count").toInt());
    return QString("This recording ends early: %1. Play the %2 s that can be played?")
        .arg(packets, seconds);
}

QStringList Texts(const MessageRecorder& messages) {
    QStringList texts;
    for (const auto& box : messages.boxes) texts << QString::fromStdString(box.text);
    return texts;
}

}  // namespace

class SalvageOfferTest : public QObject {
    Q_OBJECT

  private slots:
    void cleanup() {
        if (m_window) m_window->Menu(32776);  // Close All File
        if (m_window) QVERIFY(m_window->SplitFolders().isEmpty());
        m_window.reset();
        m_world.reset();
    }

    // The boxes in order, and what the window holds after No: the recording's
    // own file for a split that met the cut, the split's (empty) channel
    // files for a header never finished, nothing salvaged in either case.
    void offerFollowsTheMessage_data() {
        QTest::addColumn<QString>("recording");
        QTest::addColumn<QStringList>("messages");  // before the offer
        QTest::addColumn<bool>("offered");
        QTest::addColumn<QString>("afterNo");  // the live graph's file, "" for none
        QTest::newRow("cut in a packet")
            << "cut_short.kvx" << QStringList{kEofMessage} << true << "cut_short.kvx";
        QTest::newRow("header never finished")
            << "unfinished.kvx" << QStringList{} << true << "Audio1.wav";
        // Nothing to salvage: no offer, the open as it always was.
        QTest::newRow("cut behind the header")
            << "cut_at_packets.kvx" << QStringList{kEofMessage} << false << "cut_at_packets.kvx";
        QTest::newRow("cut in the header")
            << "broken_truncated_header.kvx" << QStringList{"The KVX File Parse Error (?]....."}
            << false << "broken_truncated_header.kvx";
    }

    void offerFollowsTheMessage() {
        QFETCH(QString, recording);
        QFETCH(QStringList, messages);
        QFETCH(bool, offered);
        QFETCH(QString, afterNo);
        m_world = std::make_unique<FakeGraphWorld>();
        m_window = std::make_unique<WindowHarness>(FakeGraphFactory(m_world.get()));
        QVERIFY(m_window->valid());
        m_window->messages.yesNo = MessageAnswer::No;
        const std::string path = RecordingFile(recording.toStdString());
        m_window->Load({path});

        QStringList want = messages;
        if (offered) want << Question(path);
        QCOMPARE(Texts(m_window->messages), want);
        for (const auto& box : m_window->messages.boxes) {
            QCOMPARE(QString::fromStdString(box.caption), QString("KorvoMediaPlayer"));
            const bool question = QString::fromStdString(box.text).startsWith("This recording");
            QCOMPARE(box.buttons, question ? MessageButtons::YesNo : MessageButtons::Ok);
        }
        // No: what the open gives without a salvage. The salvage's folder is gone.
        QCOMPARE(m_world->LiveCount(), afterNo.isEmpty() ? 0 : 1);
        if (!afterNo.isEmpty()) QVERIFY(m_world->Live(afterNo.toStdString()));
        const bool split = afterNo == "Audio1.wav";
        QCOMPARE(m_window->SplitFolders().size(), split ? 1 : 0);
        if (split) {
            const QDir folder(m_window->TempRoot() + "/" + m_window->SplitFolders()[0]);
            QCOMPARE(QFileInfo(folder.filePath("Video1.kvx")).size(), qint64(0));
        }
    }

    // Yes: the salvaged channels in the four panes, each its own channel's
    // picture at the trackbar's time after a seek, the sound with them; the
    // folder is the recording's and goes when it closes.
    void yesPlaysTheSalvagedChannels_data() {
        QTest::addColumn<QString>("recording");
        QTest::newRow("cut in a packet") << "cut_short.kvx";
        QTest::newRow("header never finished") << "unfinished.kvx";
    }

    void yesPlaysTheSalvagedChannels() {
        QFETCH(QString, recording);
        m_window = std::make_unique<WindowHarness>();
        QVERIFY(m_window->valid());
        m_window->messages.yesNo = MessageAnswer::Yes;
        const std::string path = RecordingFile(recording.toStdString());
        m_window->Load({path});
        QCOMPARE(Texts(m_window->messages).last(), Question(path));
        QCOMPARE(m_window->SplitFolders().size(), 1);
        const QString folder = m_window->TempRoot() + "/" + m_window->SplitFolders()[0];
        QCOMPARE(m_window->dlg().windowTitle(), QString::fromStdString(path));
        for (int box = 1021; box <= 1025; ++box)
            QVERIFY2(m_window->Checked(box), qPrintable(QString::number(box)));

        // The length is that of what is there, not what the header promised.
        const QJsonObject cut = Manifest(path).value("cut").toObject();
        const double total = m_window->Text(1028).toDouble();
        QVERIFY2(std::abs(total - cut.value("end_ms").toDouble() / 1000.0) < 0.2,
                 qPrintable(m_window->Text(1028)));

        m_window->Click(1017);
        m_window->Trackbar()->setSliderPosition(700);
        const double seconds = total * 0.7;
        QTRY_VERIFY(std::abs(m_window->Text(1027).toDouble() - seconds) < 0.1);
        const int frame = static_cast<int>(std::floor(seconds * kFramesPerSecond + 1e-6));
        const QList<int> candidates{frame - 1, frame, frame + 1};
        int shown = -1;
        for (int channel = 0; channel < 4; ++channel) {
            QWidget* window = VideoWindowIn(m_window->Item(1004 + channel));
            QVERIFY(window);
            const QString file = folder + QString("/Video%1.kvx").arg(channel + 1);
            int settled = -1;
            QTRY_VERIFY_WITH_TIMEOUT((settled = Matching(window, file, candidates)) >= 0, 10000);
            if (shown < 0) shown = settled;
            QCOMPARE(settled, shown);
            // And it is this channel's picture, not the next one's.
            const QString other = folder + QString("/Video%1.kvx").arg((channel + 1) % 4 + 1);
            const QImage picture = window->grab().toImage();
            QVERIFY(MeanDifference(picture, ReferenceFrame(other, settled, window->size())) >
                    MeanDifference(picture, ReferenceFrame(file, settled, window->size())) +
                        kSamePicture);
        }
    }

  private:
    // The candidate frame of `file` the window shows, closer to it than to
    // its neighbours; -1 for none.
    static int Matching(QWidget* window, const QString& file, const QList<int>& candidates) {
        const QImage shown = window->grab().toImage();
        const QSize size = window->size();
        for (int frame : candidates) {
            if (frame < 0) continue;
            const double here = MeanDifference(shown, ReferenceFrame(file, frame, size));
            if (here >= kSamePicture) continue;
            const double before =
                frame > 0 ? MeanDifference(shown, ReferenceFrame(file, frame - 1, size)) : 255.0;
            const double after = MeanDifference(shown, ReferenceFrame(file, frame + 1, size));
            if (here < before && here < after) return frame;
        }
        return -1;
    }

    std::unique_ptr<FakeGraphWorld> m_world;
    std::unique_ptr<WindowHarness> m_window;
};

QTEST_MAIN(SalvageOfferTest)
#include "salvage_offer_test.moc"
