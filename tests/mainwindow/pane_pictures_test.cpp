// Real pictures in the panes: a four-channel recording opened, split and
// played by the window with real graphs. Each pane must show its own
// channel, the pictures must move while playing, and after Pause every
// pane must show the frame of one and the same time, compared with
// ffmpeg's decode of each channel file.
#include <QtTest>
#include <cmath>
#include <memory>

#include "reference_frames.h"
#include "window_harness.h"

namespace {

constexpr double kFramesPerSecond = 25.0;
// Our scaling and colour conversion differ a little from ffmpeg's.
constexpr double kSamePicture = 8.0;

}  // namespace

class PanePicturesTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        m_window = std::make_unique<WindowHarness>();
        QVERIFY(m_window->valid());
        m_before = Checksum(RecordingFile("quad.kvx"));
        m_window->Load({RecordingFile("quad.kvx")});
        QCOMPARE(m_window->SplitFolders().size(), 1);
        m_folder = m_window->TempRoot() + "/" + m_window->SplitFolders()[0];
        QVERIFY(m_window->messages.boxes.empty());
    }

    void cleanup() {
        if (m_window) m_window->Menu(32776);  // Close All File
        if (m_window) QVERIFY(m_window->SplitFolders().isEmpty());
        m_window.reset();
        // Opening, playing and closing left the recording as it was.
        QCOMPARE(Checksum(RecordingFile("quad.kvx")), m_before);
    }

    // While playing, the picture of every pane changes.
    void picturesMoveWhilePlaying() {
        QList<QImage> first;
        for (int channel = 0; channel < 4; ++channel) {
            QVERIFY(VideoWindow(channel));
            first << VideoWindow(channel)->grab().toImage();
        }
        QList<bool> moved(4, false);
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (int channel = 0; channel < 4; ++channel)
                    moved[channel] =
                        moved[channel] || MeanDifference(VideoWindow(channel)->grab().toImage(),
                                                         first[channel]) > 2.0;
                return !moved.contains(false);
            }(),
            5000);
    }

    // After Pause each pane shows its own channel's frame at the time the
    // trackbar stands for, the same time for all four.
    void pauseShowsOneTimeInEveryPane() {
        QTest::qWait(600);
        m_window->Click(1017);
        const double total = m_window->Text(1028).toDouble();
        QVERIFY(total > 2.5 && total < 3.5);
        const double seconds = total * m_window->TrackbarValue() / 1000.0;
        const int frame = static_cast<int>(std::floor(seconds * kFramesPerSecond + 1e-6));
        // The trackbar's share may fall a hair beside ffmpeg's frame edge.
        const bool onEdge =
            std::abs(seconds * kFramesPerSecond - std::round(seconds * kFramesPerSecond)) < 0.02;
        const QList<int> candidates =
            onEdge ? QList<int>{frame - 1, frame, frame + 1} : QList<int>{frame};

        int shownFrame = -1;
        for (int channel = 0; channel < 4; ++channel) {
            QWidget* window = VideoWindow(channel);
            QVERIFY(window);
            const QSize size = window->size();
            // Which candidate this pane settles on.
            int settled = -1;
            QTRY_VERIFY_WITH_TIMEOUT((settled = Matching(window, channel, candidates)) >= 0, 10000);
            if (shownFrame < 0) shownFrame = settled;
            QCOMPARE(settled, shownFrame);
            // And it is this channel's picture, not another's.
            const QImage shown = window->grab().toImage();
            const double own =
                MeanDifference(shown, ReferenceFrame(Channel(channel), settled, size));
            for (int other = 0; other < 4; ++other) {
                if (other == channel) continue;
                const double theirs =
                    MeanDifference(shown, ReferenceFrame(Channel(other), settled, size));
                QVERIFY2(theirs > own + kSamePicture,
                         qPrintable(QString("pane %1 like channel %2: %3 vs %4")
                                        .arg(channel)
                                        .arg(other)
                                        .arg(theirs)
                                        .arg(own)));
            }
        }
        // Paused: the pictures stay.
        const QImage still = VideoWindow(2)->grab().toImage();
        QTest::qWait(300);
        QVERIFY(MeanDifference(VideoWindow(2)->grab().toImage(), still) < 1.0);
    }

  private:
    QString Channel(int channel) const {
        return m_folder + QString("/Video%1.kvx").arg(channel + 1);
    }
    // The picture of channel `channel`: the graph's video window in its pane.
    QWidget* VideoWindow(int channel) const {
        return VideoWindowIn(m_window->Item(1004 + channel));
    }
    // The candidate frame the window shows, closer to it than to its
    // neighbours; -1 for none.
    int Matching(QWidget* window, int channel, const QList<int>& candidates) const {
        const QImage shown = window->grab().toImage();
        for (int frame : candidates) {
            const double here =
                MeanDifference(shown, ReferenceFrame(Channel(channel), frame, window->size()));
            if (here >= kSamePicture) continue;
            const double before =
                frame > 0 ? MeanDifference(
                                shown, ReferenceFrame(Channel(channel), frame - 1, window->size()))
                          : 255.0;
            const double after =
                MeanDifference(shown, ReferenceFrame(Channel(channel), frame + 1, window->size()));
            if (here < before && here < after) return frame;
        }
        return -1;
    }

    std::unique_ptr<WindowHarness> m_window;
    QString m_folder;
    QByteArray m_before;
};

QTEST_MAIN(PanePicturesTest)
#include "pane_pictures_test.moc"
