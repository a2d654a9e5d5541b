// Play, Pause, Stop, Replay, the progress shown while channels play and the
// end of playback, observed through what the window asks of each channel's
// graph and what its trackbar and time statics show. The recordings are
// split for real; the graphs are stand-ins with the lengths each test gives.
#include <QSlider>
#include <QtTest>
#include <cmath>
#include <memory>

#include "fake_graph.h"
#include "window_harness.h"

namespace {

using Commands = std::vector<std::string>;

}  // namespace

class TransportTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        m_world = std::make_unique<FakeGraphWorld>();
        m_window = std::make_unique<WindowHarness>(FakeGraphFactory(m_world.get()));
        QVERIFY(m_window->valid());
    }

    void cleanup() {
        m_window.reset();
        m_world.reset();
    }

    // Channels 0 and 2 work (mask 0b0101): Play runs the graph of slot 0 for
    // channel 0 and that of slot 1 for channel 2, and the boxes of both
    // stay disabled until neither runs.
    void playRunsEachChannelInItsSlot() {
        m_world->lengths = {{"Video1.kvx", 60.0}, {"Video3.kvx", 90.0}};
        m_window->Load({RecordingFile("mask0101.kvx")});
        FakeGraphRecord* first = m_world->Live("Video1.kvx");
        FakeGraphRecord* third = m_world->Live("Video3.kvx");
        QVERIFY(first && third);
        QCOMPARE(m_world->Live("Video2.kvx"), nullptr);
        QCOMPARE(m_world->Live("Video4.kvx"), nullptr);
        QCOMPARE(first->commands, Commands({"seek 0", "run"}));
        QCOMPARE(third->commands, Commands({"seek 0", "run"}));
        QVERIFY(m_world->Live("Audio1.wav")->Running());
        for (int box : {1021, 1022, 1023, 1024}) QVERIFY(!m_window->Enabled(box));
        QVERIFY(m_window->Checked(1021) && m_window->Checked(1023));
        QCOMPARE(m_window->Text(1028), QString("90"));

        // Several ticks of the progress timer later, still disabled.
        QTest::qWait(350);
        QVERIFY(!m_window->Enabled(1021) && !m_window->Enabled(1023));
        FakeGraphWorld::Complete(first);
        QTest::qWait(350);
        QVERIFY(!m_window->Enabled(1021) && !m_window->Enabled(1023));
        FakeGraphWorld::Complete(third);
        QTRY_VERIFY(m_window->Enabled(1021) && m_window->Enabled(1023));
        QVERIFY(!m_window->Enabled(1022) && !m_window->Enabled(1024));
    }

    // Channels of 60 s and 90 s ending in turn: the progress follows slot 0
    // while it runs, then slot 1; when both have ended everything is back
    // at 0 and the sound is stopped at 0 s.
    void progressFollowsTheLowestRunningChannel() {
        m_world->lengths = {{"Video1.kvx", 60.0}, {"Video3.kvx", 90.0}};
        m_window->Load({RecordingFile("mask0101.kvx")});
        FakeGraphRecord* first = m_world->Live("Video1.kvx");
        FakeGraphRecord* third = m_world->Live("Video3.kvx");
        FakeGraphRecord* sound = m_world->Live("Audio1.wav");
        QVERIFY(first && third && sound);

        first->position = 30.0;
        third->position = 31.5;
        QTRY_COMPARE(m_window->Text(1027), QString("30"));
        QCOMPARE(m_window->TrackbarValue(), 333);

        FakeGraphWorld::Complete(first);
        third->position = 75.0;
        QTRY_COMPARE(m_window->Text(1027), QString("75"));
        QCOMPARE(m_window->TrackbarValue(), 833);
        QVERIFY(third->Running());
        QVERIFY(!first->Running());
        QVERIFY(sound->Running());

        const std::size_t soundBefore = sound->commands.size();
        FakeGraphWorld::Complete(third);
        QTRY_COMPARE(m_window->TrackbarValue(), 0);
        QCOMPARE(m_window->Text(1027), QString("0"));
        QCOMPARE(sound->CommandsSince(soundBefore), Commands({"seek 0", "stop"}));
        QVERIFY(m_window->Trackbar()->isEnabled());
    }

    // With the trackbar at 500 of 120 s, Pause lines every channel up at
    // 60 s, however far they drifted apart, and Play starts them there.
    void pauseAndPlayUseTheTrackbarPosition() {
        m_world->lengths = {{"Video1.kvx", 120.0}, {"Video3.kvx", 100.0}};
        m_window->Load({RecordingFile("mask0101.kvx")});
        FakeGraphRecord* first = m_world->Live("Video1.kvx");
        FakeGraphRecord* third = m_world->Live("Video3.kvx");
        FakeGraphRecord* sound = m_world->Live("Audio1.wav");
        first->position = 60.0;
        third->position = 58.25;
        QTRY_COMPARE(m_window->TrackbarValue(), 500);
        QCOMPARE(m_window->Text(1028), QString("120"));

        std::size_t mark = first->commands.size();
        m_window->Click(1017);
        QCOMPARE(first->CommandsSince(mark), Commands({"pause", "seek 60"}));
        QCOMPARE(third->CommandsSince(third->commands.size() - 2), Commands({"pause", "seek 60"}));
        QCOMPARE(sound->CommandsSince(sound->commands.size() - 2), Commands({"pause", "seek 60"}));
        QVERIFY(m_window->Enabled(1021) && m_window->Enabled(1023));

        mark = first->commands.size();
        const std::size_t thirdMark = third->commands.size();
        m_window->Click(1016);
        QCOMPARE(first->CommandsSince(mark), Commands({"seek 60", "run"}));
        QCOMPARE(third->CommandsSince(thirdMark), Commands({"seek 60", "run"}));
        QVERIFY(sound->Running());
        QVERIFY(!m_window->Enabled(1021) && !m_window->Enabled(1023));
    }

    // Stop rewinds and stops every channel and the sound; the trackbar and
    // the time read 0 and the boxes can be used again.
    void stopReturnsEverythingToTheStart() {
        m_world->lengths = {{"Video1.kvx", 60.0}, {"Video3.kvx", 90.0}};
        m_window->Load({RecordingFile("mask0101.kvx")});
        FakeGraphRecord* first = m_world->Live("Video1.kvx");
        FakeGraphRecord* sound = m_world->Live("Audio1.wav");
        first->position = 45.0;
        QTRY_COMPARE(m_window->Text(1027), QString("45"));
        QCOMPARE(m_window->TrackbarValue(), 500);

        m_window->Click(1020);
        for (const char* name : {"Video1.kvx", "Video3.kvx", "Audio1.wav"}) {
            FakeGraphRecord* graph = m_world->Live(name);
            QCOMPARE(graph->CommandsSince(graph->commands.size() - 2),
                     Commands({"seek 0", "stop"}));
        }
        QCOMPARE(m_window->TrackbarValue(), 0);
        QCOMPARE(m_window->Text(1027), QString("0"));
        QVERIFY(m_window->Enabled(1021) && m_window->Enabled(1023));
        QVERIFY(!sound->Running());
        // Nothing runs, so the timer leaves the trackbar alone.
        QTest::qWait(250);
        QCOMPARE(m_window->TrackbarValue(), 0);
    }

    // Replay with channel 1 unchecked restarts channels 2..4 from 0 s, each
    // its own graph, and leaves channel 1 alone, and with it the sound,
    // which belongs to channel 1 in this recording.
    void replayRestartsTheSelectedChannels() {
        m_window->Load({RecordingFile("quad.kvx")});
        QCOMPARE(m_world->LiveCount(), 5);
        m_window->Click(1017);
        m_window->Click(1021);
        QVERIFY(!m_window->Checked(1021));
        FakeGraphRecord* first = m_world->Live("Video1.kvx");
        QVERIFY(!first->Running());
        const std::size_t firstMark = first->commands.size();
        std::vector<std::size_t> marks;
        for (const char* name : {"Video2.kvx", "Video3.kvx", "Video4.kvx"})
            marks.push_back(m_world->Live(name)->commands.size());

        m_window->Click(1011);
        int n = 0;
        for (const char* name : {"Video2.kvx", "Video3.kvx", "Video4.kvx"}) {
            FakeGraphRecord* graph = m_world->Live(name);
            QCOMPARE(graph->CommandsSince(marks[n++]), Commands({"seek 0", "run"}));
        }
        QVERIFY(first->CommandsSince(firstMark).empty());
        QVERIFY(!m_world->Live("Audio1.wav")->Running());
        QVERIFY(!m_window->Checked(1025));
    }

    // The transport commands do nothing while no file is open.
    void commandsWithoutAFileDoNothing_data() {
        QTest::addColumn<int>("id");
        QTest::newRow("play") << 1016;
        QTest::newRow("pause") << 1017;
        QTest::newRow("stop") << 1020;
        QTest::newRow("replay") << 1011;
    }

    void commandsWithoutAFileDoNothing() {
        QFETCH(int, id);
        m_window->Click(id);
        QCOMPARE(m_world->graphs.size(), std::size_t(0));
        QCOMPARE(m_window->TrackbarValue(), 0);
        QCOMPARE(m_window->Text(1027), QString("0"));
    }

    // Dragging the trackbar seeks every shown channel and the sound.
    void movingTheTrackbarSeeks() {
        m_world->lengths = {{"Video1.kvx", 80.0}, {"Video3.kvx", 40.0}};
        m_window->Load({RecordingFile("mask0101.kvx")});
        m_window->Click(1017);
        m_window->Trackbar()->setSliderPosition(250);
        QTRY_COMPARE(m_window->Text(1027), QString("20"));
        for (const char* name : {"Video1.kvx", "Video3.kvx", "Audio1.wav"})
            QCOMPARE(m_world->Live(name)->LastSeek(), 20.0);
    }

    // Space pauses and plays; the arrows move 5 s, Up 60 s, Home to the
    // start, never before it; past the end the set ends as playback does:
    // every channel on its last picture, the time and the trackbar at 0.
    void keysMoveThePlayingPosition() {
        m_world->lengths = {{"Video1.kvx", 90.0}, {"Video3.kvx", 90.0}};
        m_window->Load({RecordingFile("mask0101.kvx")});
        QWidget& window = m_window->dlg();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        FakeGraphRecord* first = m_world->Live("Video1.kvx");
        FakeGraphRecord* third = m_world->Live("Video3.kvx");
        first->position = 20.0;
        QTRY_COMPARE(m_window->Text(1027), QString("20"));

        QTest::keyClick(&window, Qt::Key_Space);
        QVERIFY(!first->Running() && !third->Running());

        struct Step {
            Qt::Key key;
            double seconds;
        };
        for (const Step& step :
             {Step{Qt::Key_Right, 25}, Step{Qt::Key_Left, 20}, Step{Qt::Key_Left, 15},
              Step{Qt::Key_Up, 75}, Step{Qt::Key_Home, 0}, Step{Qt::Key_Left, 0}}) {
            QTest::keyClick(&window, step.key);
            QTRY_COMPARE(first->LastSeek(), step.seconds);
            QCOMPARE(third->LastSeek(), step.seconds);
            QCOMPARE(m_window->Text(1027), QString::number(step.seconds));
            QCOMPARE(m_window->TrackbarValue(), static_cast<int>(step.seconds * 1000 / 90));
        }
        QTest::keyClick(&window, Qt::Key_Up);
        QTest::keyClick(&window, Qt::Key_Up);
        // On the file's last picture (where the split saw it: the stand-ins'
        // length is made up), short of the end.
        for (FakeGraphRecord* graph : {first, third}) {
            QVERIFY2(graph->LastSeek() > 0.5 && graph->LastSeek() < 90.0,
                     qPrintable(QString::number(graph->LastSeek())));
            QVERIFY(!graph->Running());
        }
        QCOMPARE(m_window->Text(1027), QString("0"));
        QCOMPARE(m_window->TrackbarValue(), 0);

        const std::size_t mark = first->commands.size();
        QTest::keyClick(&window, Qt::Key_Space);
        QCOMPARE(first->CommandsSince(mark), Commands({"seek 0", "run"}));
        QVERIFY(third->Running());
    }

    // A sound that stands still while the pictures go on is waiting for its
    // output, and is left to rejoin them; one that plays but lags behind
    // is paused, sent where the pictures are and run again.
    void onlyASoundPlayingBehindIsPutBack() {
        m_world->lengths = {{"Video1.kvx", 60.0}, {"Video3.kvx", 60.0}, {"Audio1.wav", 60.0}};
        m_window->Load({RecordingFile("mask0101.kvx")});
        FakeGraphRecord* first = m_world->Live("Video1.kvx");
        FakeGraphRecord* third = m_world->Live("Video3.kvx");
        FakeGraphRecord* sound = m_world->Live("Audio1.wav");
        QVERIFY(first && third && sound && sound->Running());
        const std::size_t mark = sound->commands.size();
        const auto pictures = [&](double seconds) {
            first->position = seconds;
            third->position = seconds;
        };
        double at = 0.2;
        for (; at < 2.2; at += 0.1) {  // 20 progress ticks, the sound at 0.2 s
            pictures(at);
            sound->position = 0.2;
            QTest::qWait(100);
        }
        QCOMPARE(sound->CommandsSince(mark), Commands());
        for (const double end = at + 4.0; at < end && sound->CommandsSince(mark).empty();
             at += 0.1) {
            pictures(at);
            sound->position = at - 0.5;
            QTest::qWait(100);
        }
        const Commands putBack = sound->CommandsSince(mark);
        QVERIFY2(putBack.size() == 3 && putBack[0] == "pause" && putBack[2] == "run",
                 putBack.empty() ? "not put back" : putBack[0].c_str());
        QVERIFY2(std::abs(sound->LastSeek() - first->position) < 0.15,
                 qPrintable(QString("%1 for %2").arg(sound->LastSeek()).arg(first->position)));
    }

  private:
    std::unique_ptr<FakeGraphWorld> m_world;
    std::unique_ptr<WindowHarness> m_window;
};

QTEST_MAIN(TransportTest)
#include "transport_test.moc"
