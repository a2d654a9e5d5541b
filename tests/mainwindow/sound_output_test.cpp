// The sound the window sends to a sound server of the test's own, heard on
// the default output's monitor: the volume slider's travel is cubic in
// gain, and a sound server that goes away while the recording plays is
// said once in the status area while the pictures go on, and heard again,
// without a hand on the window, once it is back.
#include <QLabel>
#include <QSlider>
#include <QtTest>
#include <memory>

#include "monitor_loudness.h"
#include "player/mainwindow/control_ids.h"
#include "private_sound_server.h"
#include "reference_frames.h"
#include "window_harness.h"

using namespace korvo::mainwindow;
using korvo::test::PrivateSoundServer;

namespace {

constexpr char kNoSoundOutput[] = "No sound output: pictures go on without sound";

// The slider moved by its thumb to `share` of its travel.
void MoveVolume(QSlider* slider, double share) {
    slider->setSliderPosition(
        qRound(slider->minimum() + share * (slider->maximum() - slider->minimum())));
    slider->triggerAction(QAbstractSlider::SliderMove);
}

}  // namespace

class SoundOutputTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        m_server = std::make_unique<PrivateSoundServer>();
        QVERIFY(m_server->Pactl("info") == 0);
        m_window = std::make_unique<WindowHarness>();
        QVERIFY(m_window->valid());
    }

    void cleanup() {
        m_window.reset();
        m_server.reset();
    }

    // The recording plays on while the thumb goes down the travel; at each
    // share 1.43 s of the sound are heard, two periods of the test sound's
    // slow swell, so each window holds the same loudness at full volume.
    // Against full volume it is the cube of the share; the bottom of the
    // travel is silence.
    void volumeTravelIsCubic() {
        MonitorLoudness heard("korvo_one");
        QVERIFY(heard.running());
        m_window->Load({RecordingFile("gop3s.kvx")});
        auto* slider = qobject_cast<QSlider*>(m_window->Item(kIdcVolume));
        QVERIFY(slider);
        // Measured from once the sound is there.
        heard.Mark();
        QTRY_VERIFY_WITH_TIMEOUT(heard.Rms() > 0.01, 5000);
        const double shares[] = {1.0, 0.75, 0.5, 0.25, 0.0};
        double full = 0.0;
        for (double share : shares) {
            MoveVolume(slider, share);
            // The output's buffer still holds what was played before.
            QTest::qWait(400);
            const long long window = MonitorLoudness::kRate * 10 / 7;
            heard.Mark(window);
            QTRY_COMPARE_WITH_TIMEOUT(heard.Samples(), window, 5000);
            const double rms = heard.Rms();
            if (share == 1.0) {
                full = rms;
                QVERIFY2(full > 0.1, qPrintable(QString::number(full)));
                continue;
            }
            const double ratio = rms / full;
            const double expected = share * share * share;
            const QString said =
                QString("share %1: ratio %2, expected %3").arg(share).arg(ratio).arg(expected);
            if (share == 0.0)
                QVERIFY2(rms < 1e-4, qPrintable(said));
            else
                QVERIFY2(std::abs(ratio - expected) < 0.05 * expected, qPrintable(said));
        }
        // All of it was heard while the recording played.
        QVERIFY(!m_window->Enabled(ChannelBox(0)));
    }

    // The server goes while the recording plays: the status area says so,
    // once, and the pane's pictures go on changing. Back, the sound is
    // heard again on the default output while the recording still plays.
    void lostServerIsToldOnceAndTheSoundComesBack() {
        m_window->Load({RecordingFile("gop3s.kvx")});
        {
            MonitorLoudness heard("korvo_one");
            heard.Mark();
            QTRY_VERIFY_WITH_TIMEOUT(heard.Rms() > 0.01, 5000);
        }
        m_server->Stop();
        auto status = [this] { return m_window->dlg().findChild<QLabel*>("status"); };
        QTRY_VERIFY_WITH_TIMEOUT(status() && status()->text() == kNoSoundOutput, 5000);
        // Not said again while the server stays away.
        status()->clear();
        QWidget* pane = VideoWindowIn(m_window->Item(QuadPane(0)));
        QVERIFY(pane);
        const QImage before = pane->grab().toImage();
        QTest::qWait(2500);
        QCOMPARE(status()->text(), QString());
        QVERIFY(MeanDifference(pane->grab().toImage(), before) > 1.0);
        const int played = m_window->TrackbarValue();

        QVERIFY(m_server->Start());
        QTRY_VERIFY_WITH_TIMEOUT(LoudnessOf("korvo_one") > 0.01, 6000);
        QVERIFY(m_window->TrackbarValue() > played);
        QVERIFY(!m_window->Enabled(ChannelBox(0)));  // still playing
        // In step: once the new output has settled, the sound's pipeline
        // stands where the first channel's does (a sound left where it was
        // lost, or started from its beginning, would be seconds away).
        QTest::qWait(1000);
        const korvo::session::ShownChannels& shown = m_window->dlg().Session().Shown();
        double pictures = 0.0;
        double sound = 0.0;
        QVERIFY(shown.SlotGraph(0) && shown.Sound());
        QVERIFY(shown.ChannelSeconds(shown.ChannelOfSlot(0), *shown.SlotGraph(0), pictures));
        QVERIFY(shown.Sound()->GetPositionSeconds(sound));
        const double apart = std::abs(sound + shown.Clock().SoundLateness() - pictures);
        QVERIFY2(apart < 0.05, qPrintable(QString("%1 s apart (sound %2, pictures %3)").arg(apart).arg(sound).arg(pictures)));
    }

  private:
    std::unique_ptr<PrivateSoundServer> m_server;
    std::unique_ptr<WindowHarness> m_window;
};

QTEST_MAIN(SoundOutputTest)
#include "sound_output_test.moc"
