// What the player remembers between runs: a window started again in the
// same configuration folder comes back with the place, volume, mute and
// folder of the last one; a damaged settings file gives the defaults and is
// replaced; the "Recent Files" sub-menu through the real menu.
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "fake_graph.h"
#include "player/mainwindow/control_ids.h"
#include "player/mainwindow/file_menu.h"
#include "player/mainwindow/player_settings.h"
#include "player/mainwindow/volume_scale.h"
#include "window_harness.h"

using namespace korvo::mainwindow;

namespace {

// The level a graph must hold while muted, on the scale where an unmuted graph at full volume
// holds 0.
constexpr long kSilence = -10000;

QString SettingsFile(const QTemporaryDir& config) {
    return config.filePath(QStringLiteral("KorvoMediaPlayer/Settings.ini"));
}

// The "Recent Files" items as a user sees them: text, and "(off)" when
// disabled; "-" for the separator.
QStringList RecentItems(WindowHarness& window) {
    QMenu* file = GetSubMenu(window.dlg().Menu(), 0);
    QMenu* recent = nullptr;
    for (QAction* item : file->actions())
        if (item->menu() && item->menu()->title() == QLatin1String(kRecentFilesMenu))
            recent = item->menu();
    if (recent == nullptr) return {QStringLiteral("no menu")};
    // The menu is never popped up here, so the signal Qt sends before showing a menu is sent by
    // hand. Whatever the window does on it has then run before the items are read, as it would for
    // a user.
    emit recent->aboutToShow();
    QStringList items;
    for (QAction* item : recent->actions()) {
        if (item->isSeparator())
            items << QStringLiteral("-");
        else
            items << item->text() + (item->isEnabled() ? QString() : QStringLiteral(" (off)"));
    }
    return items;
}

// The cast is unchecked: the control behind kIdcVolume must stay a QSlider.
QSlider* Volume(WindowHarness& window) {
    return static_cast<QSlider*>(window.Item(kIdcVolume));
}

}  // namespace

// Windows share settings only when a test passes them the same configuration path. Fake graphs
// take the place of real ones, so a test can read the volume a graph was given without playing
// sound.
class RememberedSettingsTest : public QObject {
    Q_OBJECT

  private slots:
    void settingsSurviveARestart() {
        QTemporaryDir config;
        FakeGraphWorld world;
        const QRect place(37, 21, 640, 520);
        int volume = 0;
        {
            // The inner block ends the first window before the second one starts, as in two runs
            // of the program.
            WindowHarness first(FakeGraphFactory(&world), config.path());
            QVERIFY(first.valid());
            first.dlg().setGeometry(place);
            // Moves the slider off full volume, the value a window starts with by default;
            // otherwise the comparison after the restart would pass even if nothing had been kept.
            for (int i = 0; i < 3; ++i)
                Volume(first)->triggerAction(QAbstractSlider::SliderPageStepSub);
            volume = Volume(first)->value();
            QVERIFY(volume < kVolumeTravel);
            first.Load({RecordingFile("quad.kvx")});
            // The level is checked before muting, because afterwards the graph holds kSilence
            // wherever the slider stands.
            QCOMPARE(world.Live("Audio1.wav")->volume, VolumeLevelAt(volume, kVolumeTravel));
            first.Click(kIdcMute);
            QCOMPARE(world.Live("Audio1.wav")->volume, kSilence);
            first.Menu(kCmdExit);
        }
        // A fresh world holds the second run's graphs alone, so the lookup of Audio1.wav below
        // cannot find the one from the first run.
        FakeGraphWorld again;
        WindowHarness second(FakeGraphFactory(&again), config.path());
        QVERIFY(second.valid());
        QCOMPARE(second.dlg().geometry(), place);
        QCOMPARE(Volume(second)->value(), volume);
        const PlayerSettings kept = ReadPlayerSettings(SettingsFile(config));
        QCOMPARE(kept.lastFolder,
                 QFileInfo(QString::fromStdString(RecordingFile("quad.kvx"))).absolutePath());
        // The next recording's sound starts muted.
        second.Drop({RecordingFile("mask1101.kvx")});
        QVERIFY(again.Live("Audio1.wav") != nullptr);
        QCOMPARE(again.Live("Audio1.wav")->volume, kSilence);
    }

    void fullScreenSurvivesARestart() {
        QTemporaryDir config;
        FakeGraphWorld world;
        {
            WindowHarness first(FakeGraphFactory(&world), config.path());
            QVERIFY(first.valid());
            first.dlg().showFullScreen();
            first.Menu(kCmdExit);
        }
        WindowHarness second(FakeGraphFactory(&world), config.path());
        QVERIFY(second.valid());
        QVERIFY(second.dlg().isFullScreen());
    }

    // Each damage is passed over: the window starts with the default of what
    // was damaged, keeps what was sound beside it, and the file is written
    // anew without the damage.
    void damagedFileIsReplaced_data() {
        QTest::addColumn<QByteArray>("content");
        // Bytes that must no longer be in the file once the window has started.
        QTest::addColumn<QByteArray>("gone");
        // The sound part, added to every row: this entry has to survive whatever damage stands
        // before it.
        const QByteArray recent = "[recent]\nfile0=/kept/a.kvx\n";
        // The length is given because the literal starts with a zero byte; without it the array
        // would end there and be empty.
        QTest::newRow("garbage bytes")
            << QByteArray("\x00\xff\xfe[\x01=\x02\n\x80\x81", 10) + "\n" + recent
            << QByteArray("\x80");
        QTest::newRow("position off every screen")
            << "[window]\nx=90000\ny=90000\nwidth=640\nheight=480\n" + recent
            << QByteArray("90000");
        QTest::newRow("negative size")
            << "[window]\nx=10\ny=10\nwidth=-640\nheight=480\n" + recent << QByteArray("-640");
        QTest::newRow("position as text")
            << "[window]\nx=left\ny=10\nwidth=640\nheight=480\n" + recent << QByteArray("left");
        QTest::newRow("volume out of range")
            << "[sound]\nvolume=20000\n" + recent << QByteArray("20000");
        QTest::newRow("volume as a list")
            << "[sound]\nvolume=1, 2\n" + recent << QByteArray("1, 2");
        QTest::newRow("mute neither 0 nor 1")
            << "[sound]\nmuted=7\n" + recent << QByteArray("muted=7");
        // The [recent] heading comes twice in this row: file1 under the first must go while file0
        // under the second is kept.
        QTest::newRow("relative recent file")
            << "[recent]\nfile1=rel.kvx\n" + recent << QByteArray("rel.kvx");
    }

    void damagedFileIsReplaced() {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, gone);
        QTemporaryDir config;
        // Opening a QFile for writing does not create missing folders, so the settings folder is
        // made first.
        QDir().mkpath(config.filePath(QStringLiteral("KorvoMediaPlayer")));
        QFile file(SettingsFile(config));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closing flushes the content to disk before the window reads it, and lets the same object
        // be opened again below.
        file.close();

        FakeGraphWorld world;
        WindowHarness window(FakeGraphFactory(&world), config.path());
        QVERIFY(window.valid());
        QCOMPARE(Volume(window)->value(), kVolumeTravel);
        const QRect shown = window.dlg().geometry();
        QVERIFY(shown.width() > 0 && shown.height() > 0);
        QVERIFY(shown.left() < 800 && shown.top() < 600);
        // The entry is greyed because no such file exists; a missing file stays in the list.
        QCOMPARE(RecentItems(window).first(), QStringLiteral("/kept/a.kvx (off)"));

        // The window is still open here, so the file must have been replaced during the start, not
        // on exit.
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        QVERIFY2(!written.contains(gone), written.constData());
        QVERIFY(written.contains("/kept/a.kvx"));
        window.Drop({RecordingFile("mask1101.kvx")});
        // Had muted=7 counted as muted, the level would be kSilence. The L suffix matters because
        // QCOMPARE wants both sides of one type.
        QCOMPARE(world.Live("Audio1.wav")->volume, 0L);  // not muted, full volume
    }

    // Most recent first; a deleted file is greyed; an entry opens like a
    // drop; Clear empties the list.
    void recentFilesThroughTheMenu() {
        QTemporaryDir folder;
        const std::string a = CopyInto(folder, RecordingFile("mask0101.kvx"), "a & b.kvx");
        const std::string b = CopyInto(folder, RecordingFile("single.kvx"), "b.kvx");
        FakeGraphWorld world;
        WindowHarness window(FakeGraphFactory(&world));
        QVERIFY(window.valid());
        QCOMPARE(RecentItems(window), QStringList({"-", "Clear (off)"}));
        window.Drop({a});
        window.Drop({b});
        const QString qa = QString::fromStdString(a), qb = QString::fromStdString(b);
        QString shownA = qa;
        // Qt menus take a single ampersand as the mark of a shortcut key, so the entry for "a &
        // b.kvx" has to carry "a && b.kvx" to show the name correctly.
        shownA.replace("&", "&&");
        QCOMPARE(RecentItems(window), QStringList({qb, shownA, "-", "Clear"}));

        // Recent file commands count from the top of the list, starting at 0. With b first and a
        // second, +1 opens a, which then moves to the front.
        window.Menu(kCmdRecentFileFirst + 1);
        QCOMPARE(window.ComboItems(), QStringList({qa}));
        QCOMPARE(window.dlg().windowTitle(), qa);
        QCOMPARE(RecentItems(window), QStringList({shownA, qb, "-", "Clear"}));

        QVERIFY(QFile::remove(qb));
        QCOMPARE(RecentItems(window), QStringList({shownA, qb + " (off)", "-", "Clear"}));
        // Now +1 stands for the deleted b. Choosing it must leave a open, even though the command
        // is sent directly and not through the greyed item.
        window.Menu(kCmdRecentFileFirst + 1);
        QCOMPARE(window.ComboItems(), QStringList({qa}));

        window.Menu(kCmdClearRecentFiles);
        QCOMPARE(RecentItems(window), QStringList({"-", "Clear (off)"}));
    }

    // Adding 0 to 11 leaves 11 down to 2. Adding 5 again moves it to the front, giving 5, 11, 10,
    // 9, 8, 7, 6, 4, 3, 2. The old 5 has to go before the list is cut to its limit, or 2 would be
    // lost.
    void recentFilesKeepTheLastTen() {
        QStringList recent;
        for (int i = 0; i < 12; ++i) recent = WithRecentFile(recent, QString("/r/%1.kvx").arg(i));
        recent = WithRecentFile(recent, "/r/5.kvx");
        QCOMPARE(recent.size(), kRecentFilesMax);
        QCOMPARE(recent.first(), QString("/r/5.kvx"));
        QCOMPARE(recent.count("/r/5.kvx"), 1);
        QCOMPARE(recent[1], QString("/r/11.kvx"));
        QCOMPARE(recent.last(), QString("/r/2.kvx"));
    }
};

QTEST_MAIN(RememberedSettingsTest)
#include "remembered_settings_test.moc"
