// The "Audio Device" sub-menu against a sound server of the test's own,
// with two null outputs both described "Null Output": the tick sits on the
// output in use (the server's default, then the chosen one, where the
// sound is heard), alike outputs carry their own names, and outputs
// plugged in or taken out while the window runs join or leave the menu;
// the sound of an output taken out goes to the default.
#include <QMenu>
#include <QtTest>
#include <memory>

#include "monitor_loudness.h"
#include "player/mainwindow/control_ids.h"
#include "player/mainwindow/file_menu.h"
#include "private_sound_server.h"
#include "window_harness.h"

using korvo::mainwindow::kIdcPlay;
using korvo::test::PrivateSoundServer;

namespace {

// Generous for the sanitizer builds; a sound heard sooner ends the wait.
constexpr int kHeardWithin = 20000;

// Under ThreadSanitizer our own code runs many times slower: after a
// change of output the sound was at times not heard for 20 s on a busy
// machine (1 run in 3 beside four busy loops), when the 12 s recording may
// already be near its end. There every choice is still made and checked in the menu while
// the sanitizer watches the threads, but the sound is not waited for after
// a change of output (the normal build waits for it).
#if defined(__SANITIZE_THREAD__)
constexpr bool kHearAfterChange = false;
#else
constexpr bool kHearAfterChange = true;
#endif

QMenu* AudioMenu(CKorvoMediaPlayerDlg& dlg) {
    for (QAction* item : korvo::mainwindow::GetSubMenu(dlg.Menu(), 0)->actions())
        if (item->menu() && item->menu()->title() == "Audio Device") return item->menu();
    return nullptr;
}

QStringList Entries(QMenu* menu) {
    QStringList entries;
    for (QAction* item : menu->actions()) entries << item->text();
    return entries;
}

// The entries in sorted order: the list keeps the order the system gives.
QStringList Sorted(QStringList entries) {
    entries.sort();
    return entries;
}

void Choose(QMenu* menu, const QString& entry) {
    for (QAction* item : menu->actions())
        if (item->text() == entry) return item->trigger();
    QFAIL(qPrintable("no entry " + entry));
}

// The entry the tick is on, as the menu shows it when opened; "" for none.
QString Ticked(QMenu* menu) {
    emit menu->aboutToShow();
    QString ticked;
    for (QAction* item : menu->actions())
        if (item->isChecked()) ticked += item->text();
    return ticked;
}

}  // namespace

class AudioDevicesTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        m_server = std::make_unique<PrivateSoundServer>();
        QVERIFY(m_server->Pactl("info") == 0);
    }

    void cleanup() {
        m_window.reset();
        m_server.reset();
    }

    void tickSitsOnTheDefaultOutput_data() {
        QTest::addColumn<QString>("fallback");
        QTest::newRow("first is the default") << "korvo_one";
        QTest::newRow("second is the default") << "korvo_two";
    }

    // Both outputs are listed, told apart by their own names; the tick is
    // on whichever the server plays to by default, wherever it is listed.
    void tickSitsOnTheDefaultOutput() {
        QFETCH(QString, fallback);
        QCOMPARE(m_server->Pactl("set-default-sink " + fallback.toStdString()), 0);
        OpenWindow();
        QMenu* menu = AudioMenu(m_window->dlg());
        QCOMPARE(Sorted(Entries(menu)),
                 QStringList({"Null Output (korvo_one)", "Null Output (korvo_two)"}));
        QTRY_COMPARE(Ticked(menu), QString("Null Output (%1)").arg(fallback));
    }

    // Chosen, the second output gets the tick and the sound: played, it is
    // heard there and no longer on the default.
    void chosenOutputGetsTheTickAndTheSound() {
        OpenWindow();
        m_window->Load({RecordingFile("long_sound.kvx")});
        QVERIFY(HeardWithin("korvo_one", kHeardWithin));
        QMenu* menu = AudioMenu(m_window->dlg());
        Choose(menu, "Null Output (korvo_two)");
        QCOMPARE(Ticked(menu), QString("Null Output (korvo_two)"));
        m_window->Click(kIdcPlay);
        if (kHearAfterChange) QVERIFY(HeardWithin("korvo_two", kHeardWithin));
        QVERIFY(LoudnessOf("korvo_one") < 1e-4);
    }

    // An output plugged in joins at the end; taking out one before the
    // chosen output keeps the tick on the chosen one, and taking out the
    // chosen one puts it back on the default. A lone "Null Output" needs
    // no name after it.
    void pluggedOutputsJoinAndLeave() {
        OpenWindow();
        QMenu* menu = AudioMenu(m_window->dlg());
        const QStringList atStart = Entries(menu);
        QCOMPARE(m_server->AddSink("korvo_three"), 0);
        QTRY_COMPARE(Entries(menu), atStart + QStringList({"Null Output (korvo_three)"}));
        m_window->Load({RecordingFile("quad.kvx")});
        Choose(menu, "Null Output (korvo_three)");
        QCOMPARE(Ticked(menu), QString("Null Output (korvo_three)"));
        QCOMPARE(m_server->RemoveSink("korvo_two"), 0);
        QTRY_COMPARE(Sorted(Entries(menu)),
                     QStringList({"Null Output (korvo_one)", "Null Output (korvo_three)"}));
        QCOMPARE(Ticked(menu), QString("Null Output (korvo_three)"));
        QCOMPARE(m_server->RemoveSink("korvo_three"), 0);
        QTRY_COMPARE(Entries(menu), QStringList({"Null Output"}));
        QCOMPARE(Ticked(menu), QString("Null Output"));
    }

    // The chosen output taken out while the recording plays: the pictures
    // go on, the tick goes back to the default, and the sound is heard
    // there (this server moves the stream itself; the window would rebuild
    // the sound there if the stream failed instead).
    void soundGoesToTheDefaultWhenItsOutputIsTakenOut() {
        OpenWindow();
        m_window->Load({RecordingFile("long_sound.kvx")});
        // Open and playing first: a choice while the recording still opens
        // is not taken.
        QVERIFY(HeardWithin("korvo_one", kHeardWithin));
        QMenu* menu = AudioMenu(m_window->dlg());
        Choose(menu, "Null Output (korvo_two)");
        m_window->Click(kIdcPlay);
        if (kHearAfterChange) QVERIFY(HeardWithin("korvo_two", kHeardWithin));
        QCOMPARE(m_server->RemoveSink("korvo_two"), 0);
        QTRY_COMPARE(Entries(menu), QStringList({"Null Output"}));
        QCOMPARE(Ticked(menu), QString("Null Output"));
        if (kHearAfterChange) QVERIFY(HeardWithin("korvo_one", kHeardWithin));
        QVERIFY(!m_window->Enabled(korvo::mainwindow::ChannelBox(0)));  // still playing
    }

  private:
    void OpenWindow() {
        m_window = std::make_unique<WindowHarness>();
        QVERIFY(m_window->valid());
    }

    std::unique_ptr<PrivateSoundServer> m_server;
    std::unique_ptr<WindowHarness> m_window;
};

QTEST_MAIN(AudioDevicesTest)
#include "audio_devices_test.moc"
