// Recordings played by the window through real graphs from start to end:
// a missing channel leaves its pane empty while the others show their own
// pictures, playback that reaches the end comes back to the start, and a
// recording that is not split plays its own file. Pictures are compared
// with ffmpeg's decode.
#include <QtTest>
#include <memory>

#include "reference_frames.h"
#include "window_harness.h"

namespace {

// Our scaling and colour conversion differ a little from ffmpeg's.
constexpr double kSamePicture = 8.0;

}  // namespace

class RealPlaybackTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        m_window = std::make_unique<WindowHarness>();
        QVERIFY(m_window->valid());
    }

    void cleanup() { m_window.reset(); }

    // Channel 2 is missing: its pane stays empty, channels 3 and 4 show in
    // their own panes, each its own picture.
    void missingChannelLeavesItsPaneEmpty() {
        m_window->Load({RecordingFile("mask1101.kvx")});
        QVERIFY(m_window->messages.boxes.empty());
        m_window->Click(1020);
        const QString folder = SplitFolder();
        QCOMPARE(VideoWindowIn(m_window->Item(1005)), nullptr);
        QVERIFY(!m_window->Checked(1022) && !m_window->Enabled(1022));
        for (int channel : {0, 2, 3}) {
            QWidget* window = VideoWindowIn(m_window->Item(1004 + channel));
            QVERIFY(window);
            const QImage own = ReferenceFrame(folder + QString("/Video%1.kvx").arg(channel + 1), 0,
                                              window->size());
            QTRY_VERIFY_WITH_TIMEOUT(MeanDifference(window->grab().toImage(), own) < kSamePicture,
                                     10000);
            for (int other : {0, 2, 3}) {
                if (other == channel) continue;
                const QImage theirs = ReferenceFrame(
                    folder + QString("/Video%1.kvx").arg(other + 1), 0, window->size());
                QVERIFY(MeanDifference(window->grab().toImage(), theirs) > kSamePicture);
            }
        }
    }

    // Played to its end, the recording is back at the start: the progress
    // reads 0, every pane shows its first picture and the boxes are free.
    void playingToTheEndReturnsToTheStart() {
        m_window->Load({RecordingFile("mask0101.kvx")});
        const QString folder = SplitFolder();
        QVERIFY(!m_window->Enabled(1021));
        QTRY_VERIFY_WITH_TIMEOUT(m_window->TrackbarValue() > 0, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(m_window->Enabled(1021) && m_window->Enabled(1023), 20000);
        QCOMPARE(m_window->TrackbarValue(), 0);
        QCOMPARE(m_window->Text(1027), QString("0"));
        for (int channel : {0, 2}) {
            QWidget* window = VideoWindowIn(m_window->Item(1004 + channel));
            QVERIFY(window);
            const QImage first = ReferenceFrame(folder + QString("/Video%1.kvx").arg(channel + 1),
                                                0, window->size());
            QTRY_VERIFY_WITH_TIMEOUT(MeanDifference(window->grab().toImage(), first) < kSamePicture,
                                     10000);
        }
        // It stays there until asked to play again.
        QTest::qWait(300);
        QCOMPARE(m_window->TrackbarValue(), 0);
    }

    // A recording with one video stream and no sound is played from its
    // own file: no split folder, its picture in the first pane.
    void unsplitRecordingPlaysItsOwnFile() {
        m_window->Load({RecordingFile("single.kvx")});
        QVERIFY(m_window->messages.boxes.empty());
        QVERIFY(m_window->SplitFolders().isEmpty());
        m_window->Click(1020);
        QWidget* window = VideoWindowIn(m_window->Item(1004));
        QVERIFY(window);
        const QImage first =
            ReferenceFrame(QString::fromStdString(RecordingFile("single.kvx")), 0, window->size());
        QTRY_VERIFY_WITH_TIMEOUT(MeanDifference(window->grab().toImage(), first) < kSamePicture,
                                 10000);
        QVERIFY(m_window->Checked(1021));
        QVERIFY(!m_window->Checked(1025));
        m_window->Click(1038);
        QVERIFY(QFile::exists(QString::fromStdString(RecordingFile("single.kvx"))));
    }

  private:
    QString SplitFolder() const {
        const QStringList folders = m_window->SplitFolders();
        return folders.size() == 1 ? m_window->TempRoot() + "/" + folders[0] : QString();
    }

    std::unique_ptr<WindowHarness> m_window;
};

QTEST_MAIN(RealPlaybackTest)
#include "real_playback_test.moc"
