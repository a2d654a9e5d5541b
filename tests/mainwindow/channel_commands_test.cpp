// Still pictures and audio devices through the window: which graphs are
// asked for which files, what the File menu offers, what the status area
// tells, and where the sound graph goes when a device is chosen. The graphs
// are stand-ins; the real graphs' pictures are checked in the graph tests
// and in rotation_window_test.
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QtTest>
#include <memory>

#include "fake_graph.h"
#include "player/mainwindow/file_menu.h"
#include "player/playback/devices/audio_device_list.h"
#include "player/mainwindow/still_summary.h"
#include "window_harness.h"

using namespace korvo::mainwindow;
using korvo::playback::AudioDeviceCandidate;
using korvo::playback::SetAudioDeviceSource;

namespace {

struct StillAsked {
    std::string file;  // the graph's own file name
    std::string path;
    bool jpeg;
};

// A stand-in graph that also keeps the still requests and the report hook.
class StillFakeGraph : public FakeGraph {
  public:
    StillFakeGraph(FakeGraphWorld* world, std::vector<StillAsked>* asked,
                   korvo::playback::StillReport* report)
        : FakeGraph(world), m_asked(asked), m_report(report) {}
    void RequestJpegSnapshot(const std::string& path, double) override { Ask(path, true); }
    void RequestBmpSnapshot(const std::string& path, double) override { Ask(path, false); }
    void SetStillReport(korvo::playback::StillReport report) override { *m_report = report; }
    bool RenderChannelFile(const std::string& path) override {
        m_file = QFileInfo(QString::fromStdString(path)).fileName().toStdString();
        return FakeGraph::RenderChannelFile(path);
    }

  private:
    void Ask(const std::string& path, bool jpeg) { m_asked->push_back({m_file, path, jpeg}); }
    std::vector<StillAsked>* m_asked;
    korvo::playback::StillReport* m_report;
    std::string m_file;
};

std::vector<AudioDeviceCandidate> Devices(const QStringList& names) {
    std::vector<AudioDeviceCandidate> devices;
    for (const QString& name : names) {
        devices.push_back({name.toStdString(), [] { return gst_element_factory_make("fakesink", nullptr); }});
    }
    return devices;
}

QMenu* AudioMenu(CKorvoMediaPlayerDlg& dlg) {
    for (QAction* item : GetSubMenu(dlg.Menu(), 0)->actions())
        if (item->menu() && item->menu()->title() == "Audio Device") return item->menu();
    return nullptr;
}

}  // namespace

class ChannelCommandsTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        m_asked.clear();
        m_report = nullptr;
        SetAudioDeviceSource([] {
            return Devices({"Default DirectSound Device", "Default WaveOut Device",
                            "DirectSound: Speakers", "Speakers", "DirectSound: Headset",
                            "Headset"});
        });
        m_window = std::make_unique<WindowHarness>([this] {
            return std::make_unique<StillFakeGraph>(&m_world, &m_asked, &m_report);
        });
        QVERIFY(m_window->valid());
    }

    void cleanup() {
        for (const StillAsked& a : m_asked) QFile::remove(QString::fromStdString(a.path));
        m_window.reset();
        SetAudioDeviceSource(nullptr);
    }

    // Channels 1 and 3 of a recording whose channels 2 and 4 are empty sit
    // in display slots 0 and 1; both are asked, each for a name of its own
    // that says the time and the channel, and a second picture in the same
    // second gets the milliseconds as well.
    void stillsGoToTheCheckedChannelsSlots() {
        m_window->Load({RecordingFile("mask0101.kvx")});
        QVERIFY(m_window->Checked(1021) && m_window->Checked(1023));
        m_window->dlg().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&m_window->dlg()));
        QTest::keyClick(&m_window->dlg(), Qt::Key_S);
        QTest::keyClick(&m_window->dlg(), Qt::Key_S, Qt::ShiftModifier);
        m_window->Menu(kCmdSaveJpeg);
        QCOMPARE(int(m_asked.size()), 6);
        const QRegularExpression plain("/(\\d{14})_ch(\\d)\\.(jpg|bmp)$");
        const QRegularExpression withMillis("/(\\d{14})_ch(\\d)_\\d{3}(_\\d+)?\\.(jpg|bmp)$");
        QSet<QString> names;
        for (std::size_t i = 0; i < m_asked.size(); ++i) {
            const StillAsked& a = m_asked[i];
            const QString path = QString::fromStdString(a.path);
            QCOMPARE(a.file, i % 2 == 0 ? std::string("Video1.kvx") : std::string("Video3.kvx"));
            QCOMPARE(a.jpeg, i / 2 != 1);
            QVERIFY2(path.contains(plain) || path.contains(withMillis), a.path.c_str());
            QVERIFY2(path.contains(QString("_ch%1").arg(i % 2 == 0 ? 1 : 3)), a.path.c_str());
            // The name is taken on disk at once, so no later picture reuses it.
            QVERIFY(QFileInfo::exists(path));
            names.insert(path.section('/', -1));
        }
        QCOMPARE(names.size(), 6);
        // Channel 1's two JPEG pictures: the second has more to its name.
        QVERIFY(QString::fromStdString(m_asked[4].path).contains(withMillis) ||
                !QString::fromStdString(m_asked[0].path).contains(plain));
    }

    void failedStillIsToldInTheStatusArea() {
        m_window->Load({RecordingFile("mask0101.kvx")});
        m_window->Menu(kCmdSaveBmp);
        QVERIFY(m_report);
        m_report("/nowhere/20090302100405_ch1.bmp", false, "No space left on device");
        QTRY_VERIFY(m_window->dlg().findChild<QLabel*>("status"));
        auto* status = m_window->dlg().findChild<QLabel*>("status");
        QTRY_VERIFY(status->isVisible());
        QVERIFY(status->text().contains("not saved"));
        QVERIFY(status->text().contains("20090302100405_ch1.bmp"));
        QVERIFY(status->text().contains("No space left on device"));
        m_report("/pics/20090302100406_ch3.bmp", true, "");
        QTRY_VERIFY(status->text().contains("saved: 20090302100406_ch3.bmp"));
    }

    // Once every picture of the command came out, the status area says how
    // many were written and where, in full, and clears a few seconds later.
    void stillsStatusSumsUpTheCommand() {
        m_window->Load({RecordingFile("mask0101.kvx")});
        m_window->Menu(kCmdSaveJpeg);
        QCOMPARE(m_asked.size(), std::size_t(2));
        QVERIFY(m_report);
        for (const StillAsked& a : m_asked) m_report(a.path, true, "");
        const QString folder = QFileInfo(QString::fromStdString(m_asked[0].path)).absolutePath();
        const QString expected =
            QString("2 pictures saved in %1").arg(korvo::mainwindow::WithTildeHome(folder, QDir::homePath()));
        QTRY_VERIFY(m_window->dlg().findChild<QLabel*>("status"));
        auto* status = m_window->dlg().findChild<QLabel*>("status");
        QTRY_COMPARE(status->text(), expected);
        QVERIFY(status->isVisible());
        QVERIFY(status->width() >= status->fontMetrics().horizontalAdvance(expected));
        QTRY_VERIFY_WITH_TIMEOUT(status->text().isEmpty(), 8000);
    }

    void stillsNeedAnOpenRecording() {
        m_window->Menu(kCmdSaveJpeg);
        m_window->Menu(kCmdSnapshotAll);
        QVERIFY(m_asked.empty());
    }

    // Of the six example names only one entry per physical device stays,
    // in order, as commands 1740 and 1741.
    void deviceMenuListsOneEntryPerDevice() {
        QMenu* menu = AudioMenu(m_window->dlg());
        QVERIFY(menu);
        QStringList items;
        for (QAction* item : menu->actions()) items << QString("%1=%2").arg(item->text()).arg(CommandOf(item));
        QCOMPARE(items, QStringList({"Speakers=1740", "Headset=1741"}));
    }

    // With a recording open, choosing a device rebuilds the sound graph,
    // pauses everything and puts the sound where slot 0's channel is.
    void choosingADeviceRebuildsTheSoundPaused() {
        m_window->Load({RecordingFile("quad.kvx")});
        FakeGraphRecord* sound = m_world.Live("Audio1.wav");
        FakeGraphRecord* first = m_world.Live("Video1.kvx");
        QVERIFY(sound && first);
        m_window->Click(1016);  // Play
        first->position = 1.25;
        QMenu* menu = AudioMenu(m_window->dlg());
        emit menu->aboutToShow();
        QVERIFY(menu->actions()[0]->isChecked());
        const std::size_t before = sound->commands.size();
        menu->actions()[1]->trigger();
        QTRY_VERIFY(sound->destroyed);
        QVERIFY(sound->rendered);
        QVERIFY(!sound->Running());
        for (const char* name : {"Video1.kvx", "Video2.kvx", "Video3.kvx", "Video4.kvx"})
            QVERIFY2(!m_world.Live(name)->Running(), name);
        QCOMPARE(sound->LastSeek(), first->position);
        QVERIFY(sound->CommandsSince(before).size() > 0);
        emit menu->aboutToShow();
        QVERIFY(!menu->actions()[0]->isChecked());
        QVERIFY(menu->actions()[1]->isChecked());
    }

    void deviceCommandWithoutRecordingChangesNothing() {
        QMenu* menu = AudioMenu(m_window->dlg());
        menu->actions()[1]->trigger();
        emit menu->aboutToShow();
        QVERIFY(menu->actions()[0]->isChecked());
        QVERIFY(!menu->actions()[1]->isChecked());
    }

    // Case does not matter to the exclusion, and a name that merely holds
    // the word stays; a device whose renderer cannot be made ends the list.
    void exclusionIgnoresCaseAndStopsAtABrokenDevice() {
        std::vector<AudioDeviceCandidate> devices =
            Devices({"default waveout device", "My Default Speaker", "direct: x", "USB Audio"});
        devices.push_back({"Broken", [] { return static_cast<GstElement*>(nullptr); }});
        devices.push_back({"After Broken", devices[1].create});
        const auto kept = korvo::playback::KeepAudioRenderers(devices);
        QStringList names;
        for (const auto& device : kept) {
            names << QString::fromStdString(device.name);
            QVERIFY(device.element);
            gst_object_unref(device.element);
        }
        QCOMPARE(names, QStringList({"My Default Speaker", "USB Audio"}));
    }

    // A machine without sound says so in one entry that cannot be chosen.
    void noDeviceShowsOneDisabledEntry() {
        m_window.reset();
        SetAudioDeviceSource([] { return std::vector<AudioDeviceCandidate>{}; });
        m_window = std::make_unique<WindowHarness>();
        QMenu* menu = AudioMenu(m_window->dlg());
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), 1);
        QVERIFY(!menu->actions()[0]->isEnabled());
        QVERIFY(menu->actions()[0]->text().contains("No audio device"));
        QCOMPARE(CommandOf(menu->actions()[0]), 0);
    }

  private:
    FakeGraphWorld m_world;
    std::vector<StillAsked> m_asked;
    korvo::playback::StillReport m_report;
    std::unique_ptr<WindowHarness> m_window;
};

QTEST_MAIN(ChannelCommandsTest)
#include "channel_commands_test.moc"
