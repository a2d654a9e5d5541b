// The desktop's player controls against the real window: a D-Bus client in
// another process (gdbus) calls the player's methods and reads its
// properties while the window plays a simulator recording with real
// graphs. Each call must show in the window (pictures moving or still, the
// time, the file list, the volume slider, the speed), and each of the
// window's own commands must show on the bus.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QSlider>
#include <QUrl>
#include <QtTest>
#include <cmath>
#include <memory>

#include "bus_client.h"
#include "player/app/instance_handover.h"
#include "player/mpris/mpris_service.h"
#include "reference_frames.h"
#include "window_harness.h"

using korvo::test::CallPlayer;
using korvo::test::GetProperty;
using korvo::test::NumberIn;
using korvo::test::SetPlayerProperty;
using korvo::test::SignalMonitor;

namespace {

constexpr int kPlay = 1016;
constexpr int kPause = 1017;
constexpr int kCurTime = 1027;
constexpr int kVolume = 1034;
// A still pane's picture does not change at all; a moving one by more.
constexpr double kMoved = 2.0;
// The window's time and the pipeline land on a picture (25 per second).
constexpr double kPictureSeconds = 0.08;

const QString kSeeked = QStringLiteral("org.mpris.MediaPlayer2.Player.Seeked (int64 ");

// The position of the last Seeked signal the monitor saw, in seconds.
double LastSeeked(SignalMonitor& monitor) {
    const QString seen = monitor.Seen();
    const int at = seen.lastIndexOf(kSeeked);
    return at < 0 ? NAN : NumberIn(seen.mid(at + kSeeked.size())) / 1e6;
}

QString Reply(const QString& property) {
    return GetProperty("Player", property).out;
}

}  // namespace

class MprisWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        m_window = std::make_unique<WindowHarness>();
        QVERIFY(m_window->valid());
        CKorvoMediaPlayerDlg* dlg = &m_window->dlg();
        m_service = korvo::mpris::Publish(
            *dlg, [dlg](const QStringList& paths) { korvo::app::DeliverFiles(dlg, paths); });
        QVERIFY(m_service);
        m_window->Load({RecordingFile("quad.kvx")});
        QCOMPARE(m_window->SplitFolders().size(), 1);
        QVERIFY(m_window->messages.boxes.empty());
    }

    void cleanup() {
        m_service.reset();
        m_window.reset();
    }

    // Each transport method, from playing or from paused: the pictures and
    // the time move or stand, and PlaybackStatus says which.
    void transportMethods_data() {
        QTest::addColumn<bool>("pausedFirst");
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("moving");
        QTest::addColumn<QString>("status");
        QTest::newRow("Pause") << false << "Pause" << false << "Paused";
        QTest::newRow("PlayPause while playing") << false << "PlayPause" << false << "Paused";
        QTest::newRow("Stop") << false << "Stop" << false << "Stopped";
        QTest::newRow("Play while paused") << true << "Play" << true << "Playing";
        QTest::newRow("PlayPause while paused") << true << "PlayPause" << true << "Playing";
    }

    void transportMethods() {
        QFETCH(bool, pausedFirst);
        QFETCH(QString, method);
        QFETCH(bool, moving);
        QFETCH(QString, status);
        if (pausedFirst) m_window->Click(kPause);
        QVERIFY(CallPlayer("Player." + method).ok);
        QCOMPARE(Reply("PlaybackStatus"), "(<'" + status + "'>,)");
        QWidget* video = VideoWindowIn(m_window->Item(1004));
        QVERIFY(video);
        const QImage before = video->grab().toImage();
        const QString timeBefore = m_window->Text(kCurTime);
        if (moving) {
            QTRY_VERIFY_WITH_TIMEOUT(MeanDifference(video->grab().toImage(), before) > kMoved,
                                     3000);
            QTRY_VERIFY_WITH_TIMEOUT(m_window->Text(kCurTime) != timeBefore, 3000);
        } else {
            QTest::qWait(700);
            QCOMPARE(MeanDifference(video->grab().toImage(), before), 0.0);
            QCOMPARE(m_window->Text(kCurTime), timeBefore);
        }
        if (method == "Stop") QCOMPARE(m_window->Text(kCurTime).toDouble(), 0.0);
    }

    // The window's own buttons show on the bus: the property and a
    // PropertiesChanged signal.
    void windowButtonsShowOnTheBus() {
        SignalMonitor monitor;
        QVERIFY(monitor.Start());
        m_window->Click(kPause);
        QVERIFY(monitor.WaitFor("'PlaybackStatus': <'Paused'>"));
        QCOMPARE(Reply("PlaybackStatus"), "(<'Paused'>,)");
        m_window->Click(kPlay);
        QVERIFY(monitor.WaitFor("'PlaybackStatus': <'Playing'>"));
        QCOMPARE(Reply("PlaybackStatus"), "(<'Playing'>,)");
    }

    // The open recording's metadata; the length is the window's total time.
    void metadataNamesTheRecording() {
        const QString metadata = Reply("Metadata");
        QVERIFY2(metadata.contains("'xesam:title': <'quad.kvx'>"), qPrintable(metadata));
        const QString url =
            QUrl::fromLocalFile(QString::fromStdString(RecordingFile("quad.kvx"))).toString();
        QVERIFY2(metadata.contains("'xesam:url': <'" + url + "'>"), qPrintable(metadata));
        QVERIFY2(metadata.contains("'mpris:trackid': <objectpath '/org/mpris/"),
                 qPrintable(metadata));
        const QRegularExpressionMatch length =
            QRegularExpression("'mpris:length': <int64 (\\d+)>").match(metadata);
        QVERIFY(length.hasMatch());
        QCOMPARE(length.captured(1).toLongLong() / 1e6, m_window->Text(1028).toDouble());
    }

    // SetPosition and Seek move the pipeline and the time display, each
    // with a Seeked signal; a stale track id is ignored.
    void seeksMoveThePipeline() {
        m_window->Click(kPause);
        SignalMonitor monitor;
        QVERIFY(monitor.Start());
        const QString track = TrackId();
        QVERIFY(!track.isEmpty());

        QVERIFY(
            CallPlayer("Player.SetPosition", {"objectpath '" + track + "'", "int64 2000000"}).ok);
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(Pipeline() - 2.0) < kPictureSeconds, 5000);
        QVERIFY(std::abs(m_window->Text(kCurTime).toDouble() - 2.0) < kPictureSeconds);
        QVERIFY(monitor.WaitFor(kSeeked));
        QVERIFY(std::abs(LastSeeked(monitor) - 2.0) < kPictureSeconds);

        QVERIFY(CallPlayer("Player.SetPosition",
                           {"objectpath '/org/mpris/MediaPlayer2/KorvoMediaPlayer/Recording/r0'",
                            "int64 500000"})
                    .ok);
        QTest::qWait(300);
        QVERIFY(std::abs(Pipeline() - 2.0) < kPictureSeconds);
        QCOMPARE(monitor.Seen().count(kSeeked), 1);

        QVERIFY(CallPlayer("Player.Seek", {"int64 -1000000"}).ok);
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(Pipeline() - 1.0) < kPictureSeconds, 5000);
        const QString position = Reply("Position");
        QVERIFY2(std::abs(NumberIn(position) / 1e6 - 1.0) < kPictureSeconds, qPrintable(position));
        QTRY_COMPARE_WITH_TIMEOUT(monitor.Seen().count(kSeeked), 2, 5000);
        QVERIFY(std::abs(LastSeeked(monitor) - 1.0) < kPictureSeconds);
    }

    // A local file opens as a dropped one: into the list and current; then
    // Previous and Next walk the list, and the can-go flags follow. A web
    // address is refused.
    void openUriAndTheFileList() {
        SignalMonitor monitor;
        QVERIFY(monitor.Start());
        QCOMPARE(Reply("CanGoNext"), "(<false>,)");
        const std::string second = RecordingFile("mask0101.kvx");
        QVERIFY(
            CallPlayer("Player.OpenUri",
                       {"'" + QUrl::fromLocalFile(QString::fromStdString(second)).toString() + "'"})
                .ok);
        QTRY_COMPARE_WITH_TIMEOUT(m_window->ComboItems().size(), 2, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(m_window->ComboSelection(), 1, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(Reply("Metadata").contains("<'mask0101.kvx'>"), 20000);
        QCOMPARE(Reply("CanGoPrevious"), "(<true>,)");
        QVERIFY(monitor.WaitFor("'CanGoPrevious': <true>"));

        QVERIFY(CallPlayer("Player.Previous").ok);
        QTRY_COMPARE_WITH_TIMEOUT(m_window->ComboSelection(), 0, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(Reply("CanGoNext"), QString("(<true>,)"), 20000);
        QCOMPARE(Reply("CanGoPrevious"), "(<false>,)");
        QVERIFY(CallPlayer("Player.Next").ok);
        QTRY_COMPARE_WITH_TIMEOUT(m_window->ComboSelection(), 1, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(Reply("CanGoNext"), QString("(<false>,)"), 20000);

        const korvo::test::BusReply refused =
            CallPlayer("Player.OpenUri", {"'http://example.com/quad.kvx'"});
        QVERIFY(!refused.ok);
        QVERIFY2(refused.out.contains("NotSupported"), qPrintable(refused.out));
        QTest::qWait(300);
        QCOMPARE(m_window->ComboItems().size(), 2);
    }

    // A file handed over (OpenUri, a second copy) while the window still
    // opens a recording is opened right after that one, not dropped.
    void fileHandedOverWhileOpeningOpensAfter() {
        CKorvoMediaPlayerDlg* dlg = &m_window->dlg();
        const QString second = QString::fromStdString(RecordingFile("mask0101.kvx"));
        // Fires from the events the window runs while it opens quad.kvx.
        QTimer::singleShot(0, dlg, [dlg, second] { korvo::app::DeliverFiles(dlg, {second}); });
        m_window->Load({RecordingFile("quad.kvx")});
        QTRY_VERIFY_WITH_TIMEOUT(Reply("Metadata").contains("<'mask0101.kvx'>"), 20000);
        QCOMPARE(m_window->ComboItems().size(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(m_window->ComboSelection(), 1, 20000);
        QVERIFY(m_window->messages.boxes.empty());
    }

    // Volume set on the bus moves the slider; the slider moved in the
    // window shows on the bus.
    void volumeFollowsTheSlider() {
        auto* slider = qobject_cast<QSlider*>(m_window->Item(kVolume));
        QVERIFY(slider);
        QVERIFY(SetPlayerProperty("Volume", "<0.25>").ok);
        QCOMPARE(slider->value(), slider->minimum() + (slider->maximum() - slider->minimum()) / 4);
        QCOMPARE(NumberIn(Reply("Volume")), 0.25);

        SignalMonitor monitor;
        QVERIFY(monitor.Start());
        slider->triggerAction(QAbstractSlider::SliderToMaximum);
        QVERIFY(monitor.WaitFor("'Volume': <1.0>"));
        QCOMPARE(NumberIn(Reply("Volume")), 1.0);
    }

    // Rate set on the bus changes the window's speed; the speed keys show
    // on the bus; rates beyond the player's speeds are ignored.
    void rateIsTheWindowsSpeed() {
        QCOMPARE(NumberIn(Reply("MinimumRate")), 0.25);
        QCOMPARE(NumberIn(Reply("MaximumRate")), 8.0);
        QVERIFY(SetPlayerProperty("Rate", "<2.0>").ok);
        auto* speed = m_window->dlg().findChild<QLabel*>("speed");
        QVERIFY(speed);
        QCOMPARE(speed->text(), QString::fromUtf8("2\u00d7"));

        SignalMonitor monitor;
        QVERIFY(monitor.Start());
        QTest::keyClick(&m_window->dlg(), Qt::Key_BracketRight);
        QVERIFY(monitor.WaitFor("'Rate': <4.0>"));
        QVERIFY(SetPlayerProperty("Rate", "<100.0>").ok);
        QCOMPARE(NumberIn(Reply("Rate")), 4.0);
        QCOMPARE(speed->text(), QString::fromUtf8("4\u00d7"));
    }

    // What the root interface says matches what the package installs.
    void rootPropertiesMatchThePackage() {
        QCOMPARE(GetProperty("", "Identity").out, "(<'KorvoMediaPlayer'>,)");
        const QString entry = NameIn(GetProperty("", "DesktopEntry").out);
        QVERIFY(QFile::exists(QStringLiteral(KORVO_PACKAGING) + "/" + entry + ".desktop"));
        QFile mime(QStringLiteral(KORVO_PACKAGING) + "/korvo-kvx.xml");
        QVERIFY(mime.open(QIODevice::ReadOnly));
        QStringList declared;
        auto it = QRegularExpression("<mime-type type=\"([^\"]+)\"")
                      .globalMatch(QString::fromUtf8(mime.readAll()));
        while (it.hasNext()) declared << it.next().captured(1);
        QVERIFY(!declared.isEmpty());
        const QString types = GetProperty("", "SupportedMimeTypes").out;
        for (const QString& type : declared)
            QVERIFY2(types.contains("'" + type + "'"), qPrintable(types));
        QCOMPARE(GetProperty("", "HasTrackList").out, "(<false>,)");
    }

  private:
    static QString NameIn(const QString& reply) {
        const QRegularExpressionMatch match = QRegularExpression("'([^']*)'").match(reply);
        return match.hasMatch() ? match.captured(1) : QString();
    }

    QString TrackId() const {
        const QRegularExpressionMatch match =
            QRegularExpression("'mpris:trackid': <objectpath '([^']+)'>").match(Reply("Metadata"));
        return match.hasMatch() ? match.captured(1) : QString();
    }

    // Where the pipelines stand, in recording time.
    double Pipeline() const { return m_window->dlg().Session().CurrentSeconds(); }

    std::unique_ptr<WindowHarness> m_window;
    std::unique_ptr<korvo::mpris::MprisService> m_service;
};

QTEST_MAIN(MprisWindowTest)
#include "mpris_window_test.moc"
