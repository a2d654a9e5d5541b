// Every pane shows a whole picture of its channel after whatever the user
// does, in every state of the transport: a seek, a turn, a channel box, the
// large pane, a speed, a step or another sound device must never leave a
// picture decoded without the key picture it depends on. The recording has
// a key picture every 3 s, so most targets below lie seconds after one; a
// pane that starts decoding at the target shows grey blocks with smears of
// colour there. Panes and still pictures are compared with ffmpeg's decode
// of each channel file at the time its graph stands at.
#include <QDir>
#include <QMenu>
#include <QSlider>
#include <QtTest>
#include <array>
#include <climits>
#include <cmath>
#include <memory>

#include "player/mainwindow/file_menu.h"
#include "player/playback/devices/audio_device_list.h"
#include "player/recording/loaded_recording.h"
#include "reference_frames.h"
#include "window_harness.h"

using korvo::playback::AudioDeviceCandidate;
using korvo::playback::SetAudioDeviceSource;

namespace {

constexpr double kFramesPerSecond = 25.0;
// Our scaling and colour conversion differ a little from ffmpeg's; a grey
// or smeared picture is far beyond this.
constexpr double kSamePicture = 8.0;
constexpr int kLargePane = 1008;

// Pictures are compared small: quick, and neighbouring frames still differ.
QImage Small(const QImage& picture) {
    return picture.scaled(64, 48, Qt::IgnoreAspectRatio, Qt::FastTransformation)
        .convertToFormat(QImage::Format_RGB888);
}

// The still's colour formulas take luma at full range; so does ffmpeg with
// this filter.
constexpr char kFullRange[] = "scale=in_range=full:out_range=full:flags=neighbor";

std::vector<AudioDeviceCandidate> TwoDevices() {
    std::vector<AudioDeviceCandidate> devices;
    for (const char* name : {"Speakers", "Headset"})
        devices.push_back({name, [] { return gst_element_factory_make("fakesink", nullptr); }});
    return devices;
}

// What a pane shows: the frame it is closest to and how close.
struct Seen {
    int frame = -1;
    double difference = 255.0;
};

}  // namespace

class CleanPicturesTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { SetAudioDeviceSource([] { return TwoDevices(); }); }
    void cleanupTestCase() { SetAudioDeviceSource(nullptr); }

    void init() {
        m_window = std::make_unique<WindowHarness>();
        QVERIFY(m_window->valid());
        m_window->Load({RecordingFile("gop3s.kvx")});
        QCOMPARE(m_window->SplitFolders().size(), 1);
        m_folder = m_window->TempRoot() + "/" + m_window->SplitFolders()[0];
        QVERIFY(m_window->messages.boxes.empty());
        m_turns = {0, 0, 0, 0};
        m_large = -1;
        m_window->dlg().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&m_window->dlg()));
        for (int channel = 0; channel < 4; ++channel) {
            if (!m_frames[channel].isEmpty()) continue;
            m_frames[channel] = AllFrames(Channel(channel));
            m_stillFrames[channel] = AllFrames(Channel(channel), kFullRange);
            QVERIFY(m_frames[channel].size() >= 12 * kFramesPerSecond - 1);
            QCOMPARE(m_stillFrames[channel].size(), m_frames[channel].size());
        }
    }

    void cleanup() {
        if (m_window) m_window->Menu(32776);  // Close All File
        m_window.reset();
    }

    // Every state the transport can be in, times every action. The steps
    // before an action take the set to a time seconds after a key picture
    // (the key pictures are at 0, 3, 6 and 9 s), so that the action decodes
    // there; Right alone goes from about 0 to about 5 s, the trackbar at 650
    // to 7.8 s, at 850 to 10.2 s.
    void everyPaneShowsAWholePicture_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("steps");
        const QList<QPair<const char*, QStringList>> actions = {
            {"Right", {"Right"}},
            {"Left", {"trackbar 850", "Left"}},
            {"Up to the end", {"Up"}},
            {"Down", {"trackbar 850", "Down"}},
            {"trackbar", {"trackbar 650"}},
            {"Home", {"trackbar 850", "Home"}},
            {"R", {"Right", "R"}},
            {"Shift+R", {"Right", "Shift+R"}},
            {"channel off and on", {"Right", "box 3", "box 3"}},
            {"down to one channel", {"Right", "box 2", "box 3", "box 4"}},
            {"double click", {"Right", "double click 1"}},
            {"faster", {"Right", "faster"}},
            {"step", {"Right", "step"}},
            {"sound device", {"Right", "device"}},
        };
        for (const char* state : {"stopped", "paused", "playing", "ended"}) {
            for (const auto& [action, steps] : actions)
                QTest::addRow("%s, %s", state, action) << QString(state) << steps;
        }
    }

    void everyPaneShowsAWholePicture() {
        QFETCH(QString, state);
        QFETCH(QStringList, steps);
        BringTo(state);
        for (const QString& step : steps) Do(step);
        // Playing, from the first picture after the action on and for a
        // while: a picture decoded without its key picture would show until
        // the next key picture.
        const bool playing = Running();
        for (int look = 0; look < (playing ? 12 : 1); ++look) {
            if (look > 0) QTest::qWait(80);
            ExpectWholePictures(look == 0);
            if (QTest::currentTestFailed()) return;
        }
        ExpectWholeStills(playing);
    }

  private:
    QString Channel(int channel) const {
        return m_folder + QString("/Video%1.kvx").arg(channel + 1);
    }
    ChannelGraph* GraphOf(int channel) const {
        return m_window->dlg().Session().Current()->graphs[static_cast<std::size_t>(channel)].get();
    }
    double Position(int channel) const {
        double seconds = -1.0;
        return GraphOf(channel)->GetPositionSeconds(seconds) ? seconds : -1.0;
    }
    bool Running() const {
        for (int channel = 0; channel < 4; ++channel)
            if (GraphOf(channel)->IsRunning()) return true;
        return false;
    }
    // The shown panes and the channel each shows.
    QList<QPair<int, int>> ShownPanes() const {
        QList<QPair<int, int>> panes;
        if (!m_window->Item(kLargePane)->isHidden()) return {{kLargePane, m_large}};
        for (int channel = 0; channel < 4; ++channel)
            if (m_window->Checked(1021 + channel)) panes << qMakePair(1004 + channel, channel);
        return panes;
    }
    // Frame `frame` of `channel` as the pane shows it (turned as the user
    // turned that channel), or as a still shows it.
    QImage Expected(int channel, int frame, bool pane) const {
        if (!pane) return Small(m_stillFrames[channel][frame]);
        const QImage& native = m_frames[channel][frame];
        if (m_turns[channel] == 0) return Small(native);
        return Small(native.transformed(QTransform().rotate(90.0 * m_turns[channel])));
    }
    // The frame among `first`..`last` of `channel` closest to `picture`, a
    // pane's picture or a still.
    Seen Closest(const QImage& picture, int channel, int first, int last, bool pane) const {
        const QImage shown = Small(picture);
        Seen best;
        const int count = static_cast<int>(m_frames[channel].size());
        for (int frame = std::max(first, 0); frame <= std::min(last, count - 1); ++frame) {
            const double d = MeanDifference(shown, Expected(channel, frame, pane));
            if (d < best.difference) best = {frame, d};
        }
        return best;
    }
    // The frame on show at `seconds`: the last one at or before it.
    int FrameAt(double seconds) const {
        const int last = static_cast<int>(m_frames[0].size()) - 1;
        return std::clamp(static_cast<int>(std::floor(seconds * kFramesPerSecond + 1e-3)), 0, last);
    }

    void BringTo(const QString& state) {
        if (state == "stopped") {
            m_window->Click(1020);
        } else if (state == "paused") {
            m_window->Click(1016);
            QTest::qWait(300);
            m_window->Click(1017);
        } else if (state == "playing") {
            m_window->Click(1016);
            QTest::qWait(300);
        } else if (state == "ended") {
            m_window->Click(1017);
            Do("trackbar 985");
            m_window->Click(1016);
            QTest::qWait(100);
            // The end of the recording puts the set back to its start, paused.
            QTRY_VERIFY_WITH_TIMEOUT(!Running() && m_window->TrackbarValue() == 0, 10000);
        }
        QTRY_VERIFY_WITH_TIMEOUT(ShownPanes().size() == 4 && VideoWindowIn(m_window->Item(1004)),
                                 5000);
    }

    void Do(const QString& step) {
        QWidget& dlg = m_window->dlg();
        const QStringList words = step.split(' ');
        if (step == "Right") QTest::keyClick(&dlg, Qt::Key_Right);
        else if (step == "Left") QTest::keyClick(&dlg, Qt::Key_Left);
        else if (step == "Up") QTest::keyClick(&dlg, Qt::Key_Up);
        else if (step == "Down") QTest::keyClick(&dlg, Qt::Key_Down);
        else if (step == "Home") QTest::keyClick(&dlg, Qt::Key_Home);
        else if (step == "faster") QTest::keyClick(&dlg, Qt::Key_BracketRight);
        else if (step == "step") QTest::keyClick(&dlg, Qt::Key_Period);
        else if (step == "R" || step == "Shift+R") {
            const bool right = step == "R";
            QTest::keyClick(&dlg, Qt::Key_R, right ? Qt::NoModifier : Qt::ShiftModifier);
            for (int channel = 0; channel < 4; ++channel)
                if (m_window->Checked(1021 + channel))
                    m_turns[channel] = (m_turns[channel] + (right ? 1 : 3)) % 4;
        } else if (words[0] == "trackbar") {
            m_window->Trackbar()->setSliderPosition(words[1].toInt());
            QTest::qWait(50);
        } else if (words[0] == "box") {
            const int channel = words[1].toInt() - 1;
            m_window->Click(1021 + channel);
            if (m_window->Item(kLargePane)->isHidden()) return;
            for (int other = 0; other < 4; ++other)
                if (m_window->Checked(1021 + other)) m_large = other;
        } else if (words[0] == "double") {
            m_large = words[2].toInt() - 1;
            QTest::mouseDClick(m_window->Item(1004 + m_large), Qt::LeftButton);
        } else if (step == "device") {
            m_window->Menu(korvo::mainwindow::kCmdAudioDeviceFirst + 1);
        } else {
            QFAIL(qPrintable("unknown step " + step));
        }
    }

    // Each shown pane holds a whole picture of its channel: paused, the
    // frame at its graph's position; playing, one near it. A pane may take a
    // moment to show the first picture after an action (paused, or with
    // `first`); meanwhile it may show a whole picture from elsewhere in its
    // channel (the one from before), never a broken one.
    void ExpectWholePictures(bool first) {
        for (const auto& [pane, channel] : ShownPanes()) {
            Seen seen;
            int expected = -1;
            bool playing = false;
            bool broken = false;
            const auto look = [&] {
                QWidget* window = VideoWindowIn(m_window->Item(pane));
                if (window == nullptr) return false;
                playing = GraphOf(channel)->IsRunning();
                const QImage shown = window->grab().toImage();
                expected = FrameAt(Position(channel));
                seen = playing ? Closest(shown, channel, expected - 12, expected + 3, true)
                               : Closest(shown, channel, expected - 2, expected + 2, true);
                if (seen.difference < kSamePicture && (playing || std::abs(seen.frame - expected) <= 1))
                    return true;
                broken = Closest(shown, channel, 0, INT_MAX, true).difference >= kSamePicture;
                return false;
            };
            bool whole = look();
            if (!whole && !broken && (first || !playing))
                whole = QTest::qWaitFor([&] { return look() || broken; }, 5000) && !broken;
            QVERIFY2(whole, qPrintable(QString("pane %1 (channel %2, %3) at frame %4 shows frame "
                                               "%5, %6 off%7")
                                           .arg(pane)
                                           .arg(channel + 1)
                                           .arg(playing ? "playing" : "paused")
                                           .arg(expected)
                                           .arg(seen.frame)
                                           .arg(seen.difference)
                                           .arg(broken ? ", like no frame of its channel" : "")));
        }
    }

    // A BMP still of every shown channel: its whole frame at the graph's
    // position (playing: one near it). Stills are never turned.
    void ExpectWholeStills(bool playing) {
        QDir folder(QString::fromStdString(m_window->dlg().PictureFolder()));
        const QStringList before = folder.entryList({"*.bmp"}, QDir::Files);
        QTest::keyClick(&m_window->dlg(), Qt::Key_S, Qt::ShiftModifier);
        // Where each channel stood when the still was asked for.
        std::array<int, 4> asked{};
        for (int channel = 0; channel < 4; ++channel) asked[channel] = FrameAt(Position(channel));
        for (const auto& [pane, channel] : ShownPanes()) {
            const QString suffix = QString("_ch%1").arg(channel + 1);
            QString name;
            QTRY_VERIFY_WITH_TIMEOUT(
                [&] {
                    for (const QString& file : folder.entryList({"*.bmp"}, QDir::Files))
                        if (!before.contains(file) && file.contains(suffix) &&
                            !QImage(folder.filePath(file)).isNull())
                            name = file;
                    return !name.isEmpty();
                }(),
                5000);
            const QImage still(folder.filePath(name));
            const int expected = asked[channel];
            const Seen seen = playing ? Closest(still, channel, expected - 12, expected + 3, false)
                                      : Closest(still, channel, expected - 1, expected + 1, false);
            QVERIFY2(seen.difference < kSamePicture,
                     qPrintable(QString("still of channel %1 near frame %2: frame %3, %4 off")
                                    .arg(channel + 1)
                                    .arg(expected)
                                    .arg(seen.frame)
                                    .arg(seen.difference)));
        }
    }

    std::unique_ptr<WindowHarness> m_window;
    QString m_folder;
    // ffmpeg's frames of each channel: the same for every load.
    QList<QImage> m_frames[4];
    QList<QImage> m_stillFrames[4];
    std::array<int, 4> m_turns{};
    // The channel in the large pane.
    int m_large = -1;
};

QTEST_MAIN(CleanPicturesTest)
#include "clean_pictures_test.moc"
