// The start-up probe: a render that fails closes the window and skips the
// rest of start-up; a graph that cannot be made skips the probe; the probe
// graph is always torn down before start-up ends. The last case renders the
// real probe file with a real channel graph.
#include <QSignalSpy>
#include <QtTest>
#include <memory>

#include "fake_probe.h"
#include "message_recorder.h"
#include "platform/com/com_runtime.h"
#include "platform/executable_folder.h"
#include "player/mainwindow/korvo_media_player_dlg.h"

class StartupProbeTest : public QObject {
    Q_OBJECT

  private slots:
    void renderedProbeLetsTheWindowRun() {
        auto log = std::make_shared<ProbeLog>();
        MessageRecorder messages;
        CKorvoMediaPlayerDlg dlg(FakeProbeFactory(log));
        QSignalSpy finished(&dlg, &QDialog::finished);
        QVERIFY(dlg.Create());
        QCOMPARE(log->rendered,
                 std::vector<std::string>{korvo::platform::ExecutableFolder() + "/test.kvx"});
        QCOMPARE(log->destroyed, 1);
        QCOMPARE(log->deleted, 1);
        QVERIFY(dlg.Menu());
        QTest::qWait(50);
        QCOMPARE(finished.count(), 0);
        QVERIFY(messages.boxes.empty());
    }

    void failedRenderClosesTheWindow() {
        auto log = std::make_shared<ProbeLog>();
        log->renderSucceeds = false;
        MessageRecorder messages;
        CKorvoMediaPlayerDlg dlg(FakeProbeFactory(log));
        QSignalSpy finished(&dlg, &QDialog::finished);
        QVERIFY(!dlg.Create());
        QCOMPARE(log->destroyed, 1);
        QCOMPARE(log->deleted, 1);
        QVERIFY(!dlg.Menu());  // start-up stopped at the probe
        QVERIFY(dlg.PictureFolder().find("/Pic") == std::string::npos);
        QCOMPARE(finished.count(), 0);  // the close request is posted, not sent
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Rejected));
        QVERIFY(messages.boxes.empty());  // the graph reports a missing decoder itself
    }

    void failedRenderEndsTheModalLoop() {
        auto log = std::make_shared<ProbeLog>();
        log->renderSucceeds = false;
        CKorvoMediaPlayerDlg dlg(FakeProbeFactory(log));
        QTimer guard;  // a window that stays open fails the test instead of hanging it
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, &dlg, [&dlg] { dlg.done(42); });
        guard.start(5000);
        QCOMPARE(dlg.DoModal(), int(QDialog::Rejected));
    }

    void graphThatCannotBeMadeSkipsTheProbe() {
        auto log = std::make_shared<ProbeLog>();
        log->createSucceeds = false;
        CKorvoMediaPlayerDlg dlg(FakeProbeFactory(log));
        QVERIFY(dlg.Create());
        QVERIFY(log->rendered.empty());
        QCOMPARE(log->deleted, 1);
        QVERIFY(dlg.Menu());
    }

    // Needs the decoder and the rotation filter installed the way the
    // program finds them (GST_PLUGIN_PATH, KORVO_REGISTRY), and the
    // component layer started for the thread as the program starts it.
    void realProbeRendersTheShippedFile() {
        CoInitialize(nullptr);
        MessageRecorder messages;
        CKorvoMediaPlayerDlg dlg;
        QSignalSpy finished(&dlg, &QDialog::finished);
        QVERIFY(dlg.Create());
        QTest::qWait(50);
        QCOMPARE(finished.count(), 0);
        for (const auto& box : messages.boxes)
            qWarning("message: %s: %s", box.caption.c_str(), box.text.c_str());
        QVERIFY(messages.boxes.empty());
        CoUninitialize();
    }
};

QTEST_MAIN(StartupProbeTest)
#include "startup_probe_test.moc"
