// Opening recordings: dropped files, recordings played from their own file,
// the split folders that opening makes, and the recording itself left as
// it was.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <ctime>
#include <memory>

#include "fake_graph.h"
#include "player/recording/split_runner.h"
#include "player/recording/temp_folders.h"
#include "window_harness.h"

using korvo::recording::SplitOutcome;

class OpeningTest : public QObject {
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

    // Dropped files all enter the list in drop order, whatever their kind;
    // the first is opened and Next is enabled.
    void droppedFilesBecomeTheList() {
        QTemporaryDir folder;
        QFile notes(folder.filePath("notes.txt"));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.close();
        const std::vector<std::string> files{RecordingFile("mask1101.kvx"),
                                             notes.fileName().toStdString(),
                                             RecordingFile("single.kvx")};
        m_window->Drop(files);
        QCOMPARE(m_window->ComboItems(),
                 QStringList({QString::fromStdString(files[0]), QString::fromStdString(files[1]),
                              QString::fromStdString(files[2])}));
        QCOMPARE(m_window->Text(1041), QString("3"));
        QCOMPARE(m_window->Text(1042), QString("1"));
        QCOMPARE(m_window->dlg().windowTitle(), QString::fromStdString(files[0]));
        QVERIFY(m_world->Live("Video3.kvx")->Running());
        QVERIFY(m_window->Enabled(1026));
        QVERIFY(m_window->messages.boxes.empty());
    }

    // Cancelling the file dialog leaves the open recording playing.
    void cancelledLoadChangesNothing() {
        m_window->Load({RecordingFile("mask0101.kvx")});
        FakeGraphRecord* playing = m_world->Live("Video1.kvx");
        const QStringList folders = m_window->SplitFolders();
        m_window->Load({});
        QVERIFY(!playing->deleted && playing->Running());
        QCOMPARE(m_window->SplitFolders(), folders);
        QCOMPARE(m_window->ComboItems().size(), 1);
    }

    // One video stream and no sound: no split, no folder; one graph plays
    // the recording's own file, in the large pane only when its picture is
    // full size.
    void singleChannelPlaysItsOwnFile_data() {
        QTest::addColumn<int>("fullSize");
        QTest::addColumn<int>("pane");
        QTest::newRow("small picture") << 0 << 1004;
        QTest::newRow("full-size picture") << 1 << 1008;
    }

    void singleChannelPlaysItsOwnFile() {
        QFETCH(int, fullSize);
        QFETCH(int, pane);
        m_world->fullSizeVideo = fullSize;
        m_world->lengths = {{"single.kvx", 42.0}};
        m_window->Load({RecordingFile("single.kvx")});
        QVERIFY(m_window->SplitFolders().isEmpty());
        QCOMPARE(m_world->LiveCount(), 1);
        FakeGraphRecord* graph = m_world->Live("single.kvx");
        QCOMPARE(graph->path, RecordingFile("single.kvx"));
        QVERIFY(graph->Running());
        QCOMPARE(graph->pane.data(), m_window->Item(pane));
        QVERIFY(m_window->Shown(pane));
        QVERIFY(m_window->Checked(1021));
        QVERIFY(!m_window->Checked(1025));
        QCOMPARE(m_window->Text(1028), QString("42"));
    }

    // A name that merely holds ".asf" before another extension passes.
    void extensionAnywhereInTheNamePasses() {
        QTemporaryDir folder;
        const std::string copy = CopyInto(folder, RecordingFile("mask0101.kvx"), "clip.asf.bak");
        m_window->Load({copy});
        QVERIFY(m_window->messages.boxes.empty());
        QVERIFY(m_world->Live("Video3.kvx"));
        QCOMPARE(m_window->SplitFolders().size(), 1);
    }

    // Opening, playing and closing never write to the recording.
    void theRecordingIsNeverModified_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("split") << "quad.kvx";
        QTest::newRow("own file") << "single.kvx";
    }

    void theRecordingIsNeverModified() {
        QFETCH(QString, name);
        QTemporaryDir folder;
        const std::string copy = CopyInto(folder, RecordingFile(name.toStdString()), "input.kvx");
        const QByteArray before = Checksum(copy);
        const QDateTime modified = QFileInfo(QString::fromStdString(copy)).lastModified();
        QVERIFY(!before.isEmpty());
        m_window->Load({copy});
        QVERIFY(m_world->LiveCount() > 0);
        m_window->Click(1017);
        m_window->Click(1016);
        m_window->Click(1020);
        m_window->Click(1011);
        m_window->Click(1039);
        m_window->Click(1038);
        QVERIFY(m_world->AllGone());
        QCOMPARE(Checksum(copy), before);
        QCOMPARE(QFileInfo(QString::fromStdString(copy)).lastModified(), modified);
        QVERIFY(m_window->SplitFolders().isEmpty());
    }

    // Splits started in the same second still get folders of their own.
    void splitsInOneSecondGetFoldersOfTheirOwn() {
        const std::time_t now = std::time(nullptr);
        const std::string first = korvo::recording::MakeSplitFolder(now);
        const std::string second = korvo::recording::MakeSplitFolder(now);
        QVERIFY(!first.empty() && !second.empty());
        QVERIFY(first != second);
        QVERIFY(QFileInfo(QString::fromStdString(first)).isDir());
        QVERIFY(QFileInfo(QString::fromStdString(second)).isDir());
        QCOMPARE(QFileInfo(QString::fromStdString(first)).fileName().toStdString(),
                 korvo::recording::SplitFolderName(now));

        // Two whole splits of one recording, one right after the other.
        korvo::recording::SplitRunner runner;
        const SplitOutcome a = runner.Run(RecordingFile("mask0101.kvx"));
        const SplitOutcome b = runner.Run(RecordingFile("mask0101.kvx"));
        QVERIFY(a.kind == SplitOutcome::Kind::Split && b.kind == SplitOutcome::Kind::Split);
        QVERIFY(a.folder != b.folder);
        for (const std::string& folder : {a.folder, b.folder})
            QCOMPARE(QDir(QString::fromStdString(folder)).entryList(QDir::Files),
                     QStringList(
                         {"Audio1.wav", "Video1.kvx", "Video2.kvx", "Video3.kvx", "Video4.kvx"}));
        QCOMPARE(m_window->SplitFolders().size(), 4);
    }

  private:
    std::unique_ptr<FakeGraphWorld> m_world;
    std::unique_ptr<WindowHarness> m_window;
};

QTEST_MAIN(OpeningTest)
#include "opening_test.moc"
