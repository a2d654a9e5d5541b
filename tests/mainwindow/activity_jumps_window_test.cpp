// Jumps between stretches of activity through the real window and real
// graphs: four cameras film still scenes, three of them move at times the
// simulator's manifest names, and camera 4 was switched on 2 s late.
// Ctrl+Right from the start lands within a second of each movement in
// turn (the time shown, the trackbar and the pipelines' positions agree),
// Ctrl+Left goes back the same way, a channel whose box is off is passed
// over, the end leaves the set where it is and says so, and the strips
// paint each stretch blue.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QSlider>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <memory>

#include "player/mainwindow/file_menu.h"
#include "tests/support/strip_click.h"
#include "window_harness.h"

using namespace korvo::mainwindow;

namespace {

constexpr int kTimeStatic = 1027;
constexpr int kTotalStatic = 1028;
constexpr int kStopButton = 1020;
constexpr int kPlayButton = 1016;
constexpr int kPauseButton = 1017;
constexpr int kChannelBox = 1021;  // + channel
// The figures count whole seconds of each channel: a stretch begins at
// the start of the second its movement begins in.
constexpr double kNearMovement = 1.0;

struct Movement {
    int channel;  // 0-based
    double start;
    double end;
};

// The movements the simulator put in, on the recording's clock, in time order.
QList<Movement> Movements(const std::string& recording) {
    QFile file(QString::fromStdString(recording) + ".json");
    QList<Movement> moves;
    if (!file.open(QIODevice::ReadOnly)) return moves;
    for (const QJsonValue& m : QJsonDocument::fromJson(file.readAll())["motion"].toArray())
        moves.append({m["channel"].toInt() - 1, m["start"].toDouble(), m["end"].toDouble()});
    std::sort(moves.begin(), moves.end(),
              [](const Movement& a, const Movement& b) { return a.start < b.start; });
    return moves;
}

bool IsStretchBlue(QRgb pixel) {
    return qBlue(pixel) > 180 && qRed(pixel) < 80;
}

}  // namespace

class ActivityJumpsWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        m_window = std::make_unique<WindowHarness>();
        QVERIFY(m_window->valid());
        m_window->dlg().show();
        const std::string recording = RecordingFile("motion.kvx");
        m_moves = Movements(recording);
        QCOMPARE(m_moves.size(), 3);
        m_window->Load({recording});
        QVERIFY(m_window->messages.boxes.empty());
        QVERIFY(m_window->dlg().Session().Current() != nullptr);
        m_window->Click(kStopButton);
    }

    void cleanup() {
        if (m_window) m_window->Menu(kCmdCloseAllFiles);
        m_window.reset();
    }

    // Forward through every movement and back again, paused and playing;
    // past the last one nothing moves and the status area says so.
    void jumpsVisitEachMovementInOrder_data() {
        QTest::addColumn<bool>("playing");
        QTest::newRow("paused") << false;
        QTest::newRow("playing") << true;
    }

    void jumpsVisitEachMovementInOrder() {
        QFETCH(bool, playing);
        if (playing) m_window->Click(kPlayButton);
        for (const Movement& move : m_moves) {
            Jump(true);
            ExpectNear(move, playing);
        }
        const double last = Time();
        Jump(true);
        QVERIFY2(Status().startsWith("No more activity after"), qPrintable(Status()));
        if (!playing) QCOMPARE(Time(), last);
        if (playing) m_window->Click(kPauseButton);
        Jump(false);
        ExpectNear(m_moves[1], false);
        // The menu's item goes the same way as the key.
        m_window->Menu(kCmdPreviousActivity);
        ExpectNear(m_moves[0], false);
        const double first = Time();
        Jump(false);
        QVERIFY2(Status().startsWith("No activity before"), qPrintable(Status()));
        QCOMPARE(Time(), first);
        ExpectPipelinesAt(first);
    }

    // With channel 2's box off, its movement (the first) is passed over.
    void hiddenChannelIsPassedOver() {
        const Movement hidden = m_moves[0];
        m_window->Click(kChannelBox + hidden.channel);
        QVERIFY(!m_window->Checked(kChannelBox + hidden.channel));
        Jump(true);
        ExpectNear(m_moves[1], false);
        Jump(false);
        QVERIFY2(Status().startsWith("No activity before"), qPrintable(Status()));
        ExpectNear(m_moves[1], false);
    }

    // Each stretch is blue on its channel's strip, and nothing else is.
    void stripsPaintStretchesBlue() {
        QSlider* bar = m_window->Trackbar();
        QWidget* strips = bar->findChild<QWidget*>("activity-strips");
        QTRY_VERIFY(strips->isVisible());
        const double total = m_window->Text(kTotalStatic).toDouble();
        QVERIFY(total > 0.0);
        const QImage image = strips->grab().toImage();
        for (int channel = 0; channel < 4; ++channel) {
            const int y = channel * 2;
            for (double t = 0.25; t < total; t += 0.5) {
                const int x = korvo::test::StripX(bar, t / total);
                const bool moving =
                    std::any_of(m_moves.begin(), m_moves.end(), [&](const Movement& m) {
                        return m.channel == channel && t >= m.start && t < m.end;
                    });
                const bool quiet =
                    std::none_of(m_moves.begin(), m_moves.end(), [&](const Movement& m) {
                        return m.channel == channel && t > m.start - kNearMovement &&
                               t < m.end + kNearMovement;
                    });
                const bool blue = IsStretchBlue(image.pixel(x, y));
                if (moving)
                    QVERIFY2(blue,
                             qPrintable(QString("channel %1 at %2 s").arg(channel + 1).arg(t)));
                if (quiet)
                    QVERIFY2(!blue,
                             qPrintable(QString("channel %1 at %2 s").arg(channel + 1).arg(t)));
            }
        }
    }

  private:
    void Jump(bool forward) {
        QTest::keyClick(&m_window->dlg(), forward ? Qt::Key_Right : Qt::Key_Left,
                        Qt::ControlModifier);
    }

    double Time() const { return m_window->Text(kTimeStatic).toDouble(); }

    QString Status() const {
        auto* status = m_window->dlg().findChild<QLabel*>("status");
        return status != nullptr ? status->text() : QString();
    }

    // The time shown, the trackbar and the pipelines stand within a second
    // of the movement's start (and not past its end); a playing set plays on.
    void ExpectNear(const Movement& move, bool playing) {
        const double shown = Time();
        QVERIFY2(
            std::abs(shown - move.start) <= kNearMovement && shown < move.end,
            qPrintable(QString("at %1 s for the movement at %2 s").arg(shown).arg(move.start)));
        const double total = m_window->Text(kTotalStatic).toDouble();
        QVERIFY(std::abs(m_window->TrackbarValue() - shown / total * 1000.0) <= 2.0);
        if (playing) {
            QTRY_VERIFY(Graph(move.channel)->IsRunning());
            return;
        }
        ExpectPipelinesAt(shown);
    }

    // Every shown channel's pipeline reports the time shown, as its file
    // counts it (camera 4 started late).
    void ExpectPipelinesAt(double shown) {
        const auto& session = m_window->dlg().Session();
        for (int channel = 0; channel < 4; ++channel) {
            if (!session.Shown().Checked(channel)) continue;
            const double file = session.Shown().Clock().FileTime(channel, shown);
            if (file < 0.0) continue;  // the camera is not on yet
            double position = -1.0;
            QTRY_VERIFY2(
                Graph(channel)->GetPositionSeconds(position) && std::abs(position - file) < 0.1,
                qPrintable(QString("channel %1 at %2 s of its file, %3 s shown")
                               .arg(channel + 1)
                               .arg(position)
                               .arg(shown)));
        }
    }

    ChannelGraph* Graph(int channel) const {
        return m_window->dlg().Session().Current()->graphs[static_cast<std::size_t>(channel)].get();
    }

    std::unique_ptr<WindowHarness> m_window;
    QList<Movement> m_moves;
};

QTEST_MAIN(ActivityJumpsWindowTest)
#include "activity_jumps_window_test.moc"
