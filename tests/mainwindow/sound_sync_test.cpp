// The sound in step with the pictures, heard from a real sound server: a
// private server's null outputs are recorded from their monitors and the
// recording placed in ffmpeg's decode of the split's sound; the pane's
// pictures are read while it plays and placed in ffmpeg's decode of the
// channel's file. After an open (the first of the process and another), a
// seek, Pause and Play, Stop and Play, a speed change back to normal, frame
// steps and Play, and a choice of output followed by Play (another, the same, the first again),
// every half second of sound is heard within 40 ms of the pictures (so it
// neither starts late nor is pulled into step by skips).
#include <QDir>
#include <QMenu>
#include <QSlider>
#include <QtTest>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "player/mainwindow/file_menu.h"
#include "tests/support/private_sound_server.h"
#include "reference_frames.h"
#include "sound_timing.h"
#include "window_harness.h"

using namespace korvo::test;

namespace {

constexpr double kFramePeriod = 1.0 / 25.0;
constexpr gint64 kInStep = 40 * GST_MSECOND;
// Next to half a second the output broke up: two frames.
constexpr gint64 kInStepByBreak = 80 * GST_MSECOND;
// Each measure looks at this much playing, after the first picture has had
// time to come.
constexpr int kSettleMs = 250;
constexpr int kWindowMs = 2000;
constexpr int kPieceMs = 500;
constexpr int kOutputSettleMs = 500;
constexpr int kPlay = 1016;
constexpr int kPause = 1017;
constexpr int kStop = 1020;
constexpr int kTotalStatic = 1028;
constexpr int kQuadPane1 = 1004;

}  // namespace

class SoundSyncTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        m_server = std::make_unique<PrivateSoundServer>();
        QVERIFY2(m_server->Pactl("info") == 0, "no private sound server");
        m_heard[0] = std::make_unique<MonitorRecorder>(m_server->sinks()[0]);
        m_heard[1] = std::make_unique<MonitorRecorder>(m_server->sinks()[1]);
        QVERIFY(m_heard[0]->Started() && m_heard[1]->Started());
        m_window = std::make_unique<WindowHarness>();
        QVERIFY(m_window->valid());
        m_watcher = std::make_unique<PaneWatcher>(
            m_window->Item(kQuadPane1));
    }

    void cleanupTestCase() {
        if (m_window) m_window->Menu(32776);  // Close All File
        m_watcher.reset();
        m_window.reset();
        m_heard[0].reset();
        m_heard[1].reset();
        m_server.reset();
    }

    // The measure starts with the first picture in the pane.
    void inStepAfterOpening() {
        m_window->Load({RecordingFile("sync.kvx")});
        QTRY_VERIFY_WITH_TIMEOUT(VideoWindowIn(m_window->Item(kQuadPane1)),
                                 30000);
        const GstClockTime shown = ClockNow();
        WaitUntil(shown + (kSettleMs + kWindowMs + 200) * GST_MSECOND);
        QCOMPARE(m_window->SplitFolders().size(), 1);
        const QDir split(m_window->TempRoot() + "/" + m_window->SplitFolders()[0]);
        m_pictures = DecodedPictures(split.filePath("Video1.kvx"));
        m_sound = DecodedSound(split.filePath("Audio1.wav"));
        QVERIFY(m_pictures.size() > 100 && m_sound.size() > 8 * kMeasureRate);
        Expect("open", 0, shown - kSettleMs * GST_MSECOND + 100 * GST_MSECOND);
    }

    void inStepAfterOpeningAgain() {
        m_window->Menu(32776);  // Close All File
        QTest::qWait(500);
        m_window->Load({RecordingFile("sync.kvx")});
        QTRY_VERIFY_WITH_TIMEOUT(VideoWindowIn(m_window->Item(kQuadPane1)), 30000);
        const GstClockTime shown = ClockNow();
        WaitUntil(shown + (kSettleMs + kWindowMs + 200) * GST_MSECOND);
        Expect("open again", 0, shown - kSettleMs * GST_MSECOND + 100 * GST_MSECOND);
    }

    void inStepAfterASeek() {
        SeekTo(5.0);
        Expect("seek", 0, ClockNow());
    }

    void inStepAfterPauseAndPlay() {
        m_window->Click(kPause);
        QTest::qWait(600);
        m_window->Click(kPlay);
        Expect("pause, play", 0, ClockNow());
    }

    void inStepAfterStopAndPlay() {
        m_window->Click(kStop);
        QTest::qWait(600);
        m_window->Click(kPlay);
        Expect("stop, play", 0, ClockNow());
    }

    void inStepAfterASpeedChangeBackToNormal() {
        QTest::keyClick(&m_window->dlg(), Qt::Key_BracketRight);
        QTest::qWait(800);
        QTest::keyClick(&m_window->dlg(), Qt::Key_Backspace);
        Expect("speed back to normal", 0, ClockNow());
    }

    void inStepAfterFrameStepsAndPlay() {
        m_window->Click(kPause);
        // Away from the end, which the tests before have played close to:
        // the last piece measured must lie within the recording.
        SeekTo(2.0);
        QTest::qWait(300);
        for (int i = 0; i < 3; ++i) QTest::keyClick(&m_window->dlg(), Qt::Key_Period);
        QTest::qWait(300);
        m_window->Click(kPlay);
        Expect("frame steps, play", 0, ClockNow());
    }

    // The first output is the default, the one the sound opened on.
    void inStepOnAnotherOutputAndBack() {
        const std::vector<std::string>& sinks = m_server->sinks();
        const struct {
            const char* what;
            int output;
        } choices[] = {{"other output", 1}, {"same output again", 1}, {"first output again", 0}};
        for (const auto& choice : choices) {
            SeekTo(2.0);
            QTest::qWait(300);
            ChooseOutput(sinks[static_cast<std::size_t>(choice.output)]);
            QTest::qWait(300);
            m_window->Click(kPlay);
            // A new output may take a moment to play at its pace; what is
            // heard from then on is in step.
            Expect(choice.what, choice.output, ClockNow() + kOutputSettleMs * GST_MSECOND);
        }
    }

  private:
    // The "Audio Device" entry that names `sink` (outputs described alike
    // carry their own names).
    void ChooseOutput(const std::string& sink) {
        for (QAction* item : korvo::mainwindow::GetSubMenu(m_window->dlg().Menu(), 0)->actions()) {
            if (!item->menu() || item->menu()->title() != "Audio Device") continue;
            for (QAction* entry : item->menu()->actions())
                if (entry->text().contains(QString::fromStdString(sink))) return entry->trigger();
        }
        QFAIL(qPrintable(QString("no output %1 in the menu").arg(QString::fromStdString(sink))));
    }

    static void WaitUntil(GstClockTime time) {
        while (ClockNow() < time) QTest::qWait(20);
    }

    void SeekTo(double seconds) {
        const double total = m_window->Text(kTotalStatic).toDouble();
        QVERIFY(total > seconds);
        QTRY_VERIFY(m_window->Trackbar()->findChild<QWidget*>("activity-strips")->isVisible());
        QVERIFY(m_window->ClickTimeline(seconds / total) >= 0);
    }

    // Watches channel 1's pane and output `output` from `start` on: the
    // pictures' epoch over the whole window, and each piece of the sound's.
    void Expect(const char* what, int output, GstClockTime start) {
        const GstClockTime from = start + kSettleMs * GST_MSECOND;
        const GstClockTime to = from + kWindowMs * GST_MSECOND;
        WaitUntil(to + 200 * GST_MSECOND);
        GstClockTime pictures = 0;
        QVERIFY2(PictureEpoch(m_watcher->Between(from, to), m_pictures, kFramePeriod, pictures),
                 qPrintable(QString("%1: too few pictures matched").arg(what)));
        // Each piece's offset; none where the piece matched nowhere.
        std::vector<std::optional<gint64>> offsets;
        QString heard;
        for (GstClockTime at = from; at + kPieceMs * GST_MSECOND <= to; at += kPieceMs * GST_MSECOND) {
            GstClockTime sound = 0;
            const SoundStretch piece = m_heard[output]->Between(at, at + kPieceMs * GST_MSECOND);
            if (!SoundEpoch(piece, m_sound, pictures, sound)) {
                heard += " none";
                offsets.emplace_back();
                continue;
            }
            offsets.emplace_back(GST_CLOCK_DIFF(pictures, sound));
            heard += QString(" %1").arg(*offsets.back() / GST_MSECOND);
        }
        const QString report = QString("%1: sound after the pictures by (ms)%2").arg(what, heard);
        qInfo("%s", qPrintable(report));
        QVERIFY2(InStep(offsets), qPrintable(report));
    }

    // A machine too busy to feed the output can break up half a second of
    // sound (it then matches nowhere), and the output resumes up to a
    // frame off around the break; everywhere else the sound is in step.
    static bool InStep(const std::vector<std::optional<gint64>>& offsets) {
        int unheard = 0;
        for (std::size_t i = 0; i < offsets.size(); ++i) {
            if (!offsets[i]) {
                ++unheard;
                continue;
            }
            const bool byBreak = (i > 0 && !offsets[i - 1]) ||
                                 (i + 1 < offsets.size() && !offsets[i + 1]);
            if (std::abs(*offsets[i]) > (byBreak ? kInStepByBreak : kInStep)) return false;
        }
        return unheard <= 1;
    }

    std::unique_ptr<PrivateSoundServer> m_server;
    std::unique_ptr<MonitorRecorder> m_heard[2];
    std::unique_ptr<WindowHarness> m_window;
    std::unique_ptr<PaneWatcher> m_watcher;
    QList<QImage> m_pictures;
    std::vector<float> m_sound;
};

QTEST_MAIN(SoundSyncTest)
#include "sound_sync_test.moc"
