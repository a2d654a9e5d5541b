// Which pane shows which channel: placement of a freshly opened recording
// with missing channels, the channel check boxes switching between four
// panes and one enlarged pane, the total length following the shown
// channels, and the sound following its own channel.
#include <QAbstractButton>
#include <QtTest>
#include <memory>

#include "fake_graph.h"
#include "window_harness.h"

namespace {

using Commands = std::vector<std::string>;

}  // namespace

class ChannelViewsTest : public QObject {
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

    // Each working channel lands in its own pane, also behind a missing
    // one; the boxes say which channels are there.
    void placementFollowsTheChannelMask_data() {
        QTest::addColumn<QString>("recording");
        QTest::addColumn<QList<int>>("panes");  // pane per Video1..4, 0 = no graph
        QTest::newRow("0b0101") << "mask0101.kvx" << QList<int>{1004, 0, 1006, 0};
        QTest::newRow("0b1101") << "mask1101.kvx" << QList<int>{1004, 0, 1006, 1007};
        QTest::newRow("0b1111") << "quad.kvx" << QList<int>{1004, 1005, 1006, 1007};
    }

    void placementFollowsTheChannelMask() {
        QFETCH(QString, recording);
        QFETCH(QList<int>, panes);
        m_window->Load({RecordingFile(recording.toStdString())});
        m_window->Click(1017);
        QTRY_VERIFY(m_window->Enabled(1021));
        for (int i = 0; i < 4; ++i) {
            const std::string name = "Video" + std::to_string(i + 1) + ".kvx";
            FakeGraphRecord* graph = m_world->Live(name);
            const int box = 1021 + i;
            if (panes[i] == 0) {
                QVERIFY2(graph == nullptr, name.c_str());
                QVERIFY(!m_window->Checked(box));
                QVERIFY(!m_window->Enabled(box));
                continue;
            }
            QVERIFY2(graph != nullptr, name.c_str());
            QCOMPARE(graph->pane.data(), m_window->Item(panes[i]));
            QVERIFY(m_window->Checked(box));
            QVERIFY(m_window->Enabled(box));
            QVERIFY(m_window->Shown(1004 + i));
        }
        QVERIFY(!m_window->Shown(1008));
        QVERIFY(m_window->Checked(1025));
    }

    // A split that leaves one working channel shows it in the large pane,
    // selected by the first box, whichever channel it is.
    void aLoneChannelFillsTheLargePane() {
        m_window->Load({RecordingFile("lone3.kvx")});
        FakeGraphRecord* third = m_world->Live("Video3.kvx");
        QVERIFY(third && third->Running());
        QCOMPARE(m_world->LiveCount(), 2);
        QCOMPARE(third->pane.data(), m_window->Item(1008));
        QVERIFY(m_window->Shown(1008));
        for (int id = 1000; id <= 1007; ++id) QVERIFY(!m_window->Shown(id));
        QVERIFY(m_window->Checked(1021));
        m_window->Click(1017);
        QTRY_VERIFY(m_window->Enabled(1021));
        for (int box : {1022, 1023, 1024}) QVERIFY(!m_window->Enabled(box));

        m_window->Click(1021);
        QVERIFY(!third->placed);
        m_window->Click(1021);
        QCOMPARE(third->pane.data(), m_window->Item(1008));
    }

    // Unchecking down to one channel enlarges it into the large pane;
    // checking another brings back the four panes with the checked ones.
    void oneCheckedChannelFillsTheLargePane() {
        m_window->Load({RecordingFile("quad.kvx")});
        m_window->Click(1017);
        for (int box : {1021, 1022, 1023}) m_window->Click(box);
        FakeGraphRecord* fourth = m_world->Live("Video4.kvx");
        QCOMPARE(fourth->pane.data(), m_window->Item(1008));
        QVERIFY(m_window->Shown(1008));
        for (int pane = 1004; pane <= 1007; ++pane) QVERIFY(!m_window->Shown(pane));
        for (const char* name : {"Video1.kvx", "Video2.kvx", "Video3.kvx"})
            QVERIFY2(!m_world->Live(name)->placed, name);

        m_window->Click(1022);
        QVERIFY(!m_window->Shown(1008));
        for (int pane = 1004; pane <= 1007; ++pane) QVERIFY(m_window->Shown(pane));
        QCOMPARE(m_world->Live("Video2.kvx")->pane.data(), m_window->Item(1005));
        QCOMPARE(fourth->pane.data(), m_window->Item(1007));
        QVERIFY(!m_world->Live("Video1.kvx")->placed);
        QVERIFY(!m_world->Live("Video3.kvx")->placed);
        QVERIFY(m_window->Checked(1022) && m_window->Checked(1024));
        QVERIFY(!m_window->Checked(1021) && !m_window->Checked(1023));
    }

    // A double click on a quad pane enlarges that channel; another double
    // click, on the large pane, brings the four panes back.
    void doubleClickEnlargesOnePane() {
        m_window->Load({RecordingFile("mask1101.kvx")});
        FakeGraphRecord* third = m_world->Live("Video3.kvx");
        QTest::mouseDClick(m_window->Item(1006), Qt::LeftButton);
        QCOMPARE(third->pane.data(), m_window->Item(1008));
        QVERIFY(m_window->Shown(1008));
        for (int pane = 1004; pane <= 1007; ++pane) QVERIFY(!m_window->Shown(pane));
        // The other channels go on as they were.
        QCOMPARE(m_world->Live("Video1.kvx")->pane.data(), m_window->Item(1004));
        QVERIFY(m_world->Live("Video4.kvx")->Running());

        QTest::mouseDClick(m_window->Item(1008), Qt::LeftButton);
        QVERIFY(!m_window->Shown(1008));
        QCOMPARE(third->pane.data(), m_window->Item(1006));
        QCOMPARE(m_world->Live("Video4.kvx")->pane.data(), m_window->Item(1007));
        for (int pane = 1004; pane <= 1007; ++pane) QVERIFY(m_window->Shown(pane));

        // The empty pane of the missing channel enlarges nothing.
        QTest::mouseDClick(m_window->Item(1005), Qt::LeftButton);
        QVERIFY(!m_window->Shown(1008));
    }

    // The total shown is the longest of the shown channels.
    void uncheckingTheLongestChannelLowersTheTotal() {
        m_world->lengths = {
            {"Video1.kvx", 60.0}, {"Video2.kvx", 75.5}, {"Video3.kvx", 90.0}, {"Video4.kvx", 30.0}};
        m_window->Load({RecordingFile("quad.kvx")});
        QCOMPARE(m_window->Text(1028), QString("90"));
        m_window->Click(1017);
        m_window->Click(1023);
        QCOMPARE(m_window->Text(1028), QString("75.5"));
        m_window->Click(1022);
        QCOMPARE(m_window->Text(1028), QString("60"));
        // A shorter one going changes nothing.
        m_window->Click(1024);
        QCOMPARE(m_window->Text(1028), QString("60"));
        m_window->Click(1023);
        QCOMPARE(m_window->Text(1028), QString("90"));
    }

    // The sound belongs to channel 3 of this recording (channel byte 2):
    // unchecking that channel stops the sound at 0 s and unchecks "Audio",
    // checking it again takes the sound back for the next Play.
    void soundFollowsItsChannel() {
        m_window->Load({RecordingFile("mask1101.kvx")});
        FakeGraphRecord* sound = m_world->Live("Audio1.wav");
        QVERIFY(sound && sound->Running());
        m_window->Click(1017);
        QVERIFY(m_window->Checked(1025));

        // Another channel going leaves the sound alone.
        std::size_t mark = sound->commands.size();
        m_window->Click(1024);
        QVERIFY(m_window->Checked(1025));
        QVERIFY(sound->CommandsSince(mark).empty());
        m_window->Click(1024);

        mark = sound->commands.size();
        m_window->Click(1023);
        QVERIFY(!m_window->Checked(1025));
        QCOMPARE(sound->CommandsSince(mark), Commands({"seek 0", "stop"}));
        m_window->Click(1016);
        QVERIFY(!sound->Running());

        // Pause frees the checked boxes at once, the progress timer the rest.
        m_window->Click(1017);
        QTRY_VERIFY(m_window->Enabled(1023));
        m_window->Click(1023);
        QVERIFY(m_window->Checked(1025));
        m_window->Click(1016);
        QVERIFY(sound->Running());
    }

    // Some boxes line the selected channels up at the trackbar's time again
    // when they are unchecked, one when it is checked.
    void boxesRealignTheChannels_data() {
        QTest::addColumn<int>("channel");
        QTest::addColumn<bool>("afterUnchecking");
        QTest::addColumn<bool>("afterChecking");
        QTest::newRow("1021") << 0 << true << false;
        QTest::newRow("1022") << 1 << false << true;
        QTest::newRow("1023") << 2 << true << false;
        QTest::newRow("1024") << 3 << true << false;
    }

    void boxesRealignTheChannels() {
        QFETCH(int, channel);
        QFETCH(bool, afterUnchecking);
        QFETCH(bool, afterChecking);
        m_world->otherLength = 90.0;
        m_window->Load({RecordingFile("quad.kvx")});
        m_world->Live("Video1.kvx")->position = 45.0;
        QTRY_COMPARE(m_window->TrackbarValue(), 500);
        m_window->Click(1017);
        // A channel that stays selected throughout.
        FakeGraphRecord* other =
            m_world->Live("Video" + std::to_string((channel + 1) % 4 + 1) + ".kvx");

        std::size_t mark = other->commands.size();
        m_window->Click(1021 + channel);
        QVERIFY(!m_window->Checked(1021 + channel));
        QCOMPARE(other->CommandsSince(mark) == Commands({"seek 45"}), afterUnchecking);
        if (!afterUnchecking) QVERIFY(other->CommandsSince(mark).empty());

        mark = other->commands.size();
        m_window->Click(1021 + channel);
        QVERIFY(m_window->Checked(1021 + channel));
        QCOMPARE(other->CommandsSince(mark) == Commands({"seek 45"}), afterChecking);
        if (!afterChecking) QVERIFY(other->CommandsSince(mark).empty());
    }

    // The boxes do nothing while no file is open.
    void boxesWithoutAFileDoNothing() {
        auto* box = qobject_cast<QAbstractButton*>(m_window->Item(1021));
        box->setEnabled(true);
        box->click();
        QVERIFY(m_window->Shown(1004));
        QVERIFY(!m_window->Shown(1008));
        QCOMPARE(m_window->Text(1028), QString("0"));
    }

  private:
    std::unique_ptr<FakeGraphWorld> m_world;
    std::unique_ptr<WindowHarness> m_window;
};

QTEST_MAIN(ChannelViewsTest)
#include "channel_views_test.moc"
