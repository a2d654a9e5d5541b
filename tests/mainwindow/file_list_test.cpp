// Moving through the file list (Next, Pre, Start) and taking entries out of
// it (Del): which recording is open, what the list, its numbers and the
// caption show, and which split folders are on disk.
#include <QComboBox>
#include <QtTest>
#include <memory>

#include "fake_graph.h"
#include "player/mainwindow/window_messages.h"
#include "window_harness.h"

class FileListTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        m_world = std::make_unique<FakeGraphWorld>();
        m_window = std::make_unique<WindowHarness>(FakeGraphFactory(m_world.get()));
        QVERIFY(m_window->valid());
        m_files = {RecordingFile("mask0101.kvx"), RecordingFile("mask1101.kvx"),
                   RecordingFile("single.kvx")};
        m_window->Load(m_files);
    }

    void cleanup() {
        m_window.reset();
        m_world.reset();
    }

    void loadingOpensTheFirstEntry() {
        QCOMPARE(m_window->ComboItems(), Paths());
        QCOMPARE(m_window->ComboSelection(), 0);
        QCOMPARE(m_window->Text(1042), QString("1"));
        QCOMPARE(m_window->Text(1041), QString("3"));
        QCOMPARE(m_window->dlg().windowTitle(), Paths()[0]);
        QVERIFY(m_window->Enabled(1026));
        QVERIFY(!m_window->Enabled(1030));
        QCOMPARE(m_window->SplitFolders().size(), 1);
        QVERIFY(Holds(m_world->Live("Video1.kvx"), m_window->SplitFolders()[0]));
    }

    // Each step closes what was open, deletes its split folder and opens
    // the next entry; the pressed button waits for the timer's tick.
    void nextAndPreWalkTheList() {
        m_window->Click(1026);
        QCOMPARE(m_window->dlg().windowTitle(), Paths()[1]);
        QCOMPARE(m_window->Text(1042), QString("2"));
        QCOMPARE(m_window->SplitFolders().size(), 1);
        QVERIFY(Holds(m_world->Live("Video4.kvx"), m_window->SplitFolders()[0]));
        QCOMPARE(m_world->LiveCount(), 4);  // three channels and the sound
        QVERIFY(!m_window->Enabled(1026));
        QTRY_VERIFY(m_window->Enabled(1026));
        QVERIFY(m_window->Enabled(1030));

        // The last entry plays from its own file: no folder at all.
        m_window->Click(1026);
        QCOMPARE(m_window->Text(1042), QString("3"));
        QVERIFY(m_window->SplitFolders().isEmpty());
        QCOMPARE(m_world->LiveCount(), 1);
        QCOMPARE(QString::fromStdString(m_world->Live("single.kvx")->path), Paths()[2]);
        QTRY_VERIFY(m_window->Enabled(1030));
        QVERIFY(!m_window->Enabled(1026));

        // Next on the last entry does nothing.
        const auto made = m_world->graphs.size();
        m_window->Click(1026);
        QCOMPARE(m_world->graphs.size(), made);

        m_window->Click(1030);
        QCOMPARE(m_window->dlg().windowTitle(), Paths()[1]);
        QCOMPARE(m_window->Text(1042), QString("2"));
        QCOMPARE(m_window->SplitFolders().size(), 1);
        QTRY_VERIFY(m_window->Enabled(1030) && m_window->Enabled(1026));
        m_window->Click(1030);
        QCOMPARE(m_window->Text(1042), QString("1"));
        QTRY_VERIFY(m_window->Enabled(1026));
        QVERIFY(!m_window->Enabled(1030));
    }

    // A second press before the timer's tick finds the button disabled.
    void nextTwiceQuicklyMovesOnce() {
        m_window->Click(1026);
        m_window->Click(1026);
        QCOMPARE(m_window->Text(1042), QString("2"));
        QCOMPARE(m_window->dlg().windowTitle(), Paths()[1]);
    }

    // Start opens the selected entry; on the current one it reopens it
    // from a fresh split.
    void startOpensTheSelectedEntry() {
        SelectEntry(1);
        m_window->Click(1039);
        QCOMPARE(m_window->dlg().windowTitle(), Paths()[1]);
        QCOMPARE(m_window->Text(1042), QString("2"));

        FakeGraphRecord* before = m_world->Live("Video1.kvx");
        m_window->Click(1039);
        FakeGraphRecord* after = m_world->Live("Video1.kvx");
        QVERIFY(before->deleted);
        QVERIFY(after != before);
        QVERIFY(after->Running());
        QCOMPARE(m_window->SplitFolders().size(), 1);
        QVERIFY(Holds(after, m_window->SplitFolders()[0]));
    }

    // Del before the current entry: it goes on playing, its number drops.
    void deleteBeforeTheCurrentEntry() {
        m_window->Click(1026);
        FakeGraphRecord* playing = m_world->Live("Video1.kvx");
        const QStringList folders = m_window->SplitFolders();
        SelectEntry(0);
        m_window->Click(1038);
        QCOMPARE(m_window->ComboItems(), Paths().mid(1));
        QCOMPARE(m_window->ComboSelection(), 0);
        QCOMPARE(m_window->Text(1042), QString("1"));
        QCOMPARE(m_window->Text(1041), QString("2"));
        QVERIFY(!playing->deleted && playing->Running());
        QCOMPARE(m_window->SplitFolders(), folders);
        QCOMPARE(m_window->dlg().windowTitle(), Paths()[1]);
    }

    // Del after the current entry changes only the list.
    void deleteAfterTheCurrentEntry() {
        FakeGraphRecord* playing = m_world->Live("Video1.kvx");
        SelectEntry(2);
        m_window->Click(1038);
        QCOMPARE(m_window->ComboItems(), Paths().mid(0, 2));
        QCOMPARE(m_window->ComboSelection(), 0);
        QCOMPARE(m_window->Text(1042), QString("1"));
        QCOMPARE(m_window->Text(1041), QString("2"));
        QVERIFY(!playing->deleted && playing->Running());
        QCOMPARE(m_window->SplitFolders().size(), 1);
    }

    // Del on the current entry closes it and deletes its folder.
    void deleteTheCurrentEntry() {
        SelectEntry(0);
        m_window->Click(1038);
        QVERIFY(m_world->AllGone());
        QVERIFY(m_window->SplitFolders().isEmpty());
        QCOMPARE(m_window->ComboItems(), Paths().mid(1));
        QCOMPARE(m_window->ComboSelection(), -1);
        QCOMPARE(m_window->Text(1042), QString("0"));
        QCOMPARE(m_window->Text(1041), QString("2"));
        QCOMPARE(m_window->dlg().windowTitle(), QString("Teza Media Player"));
        for (int box = 1021; box <= 1025; ++box) QVERIFY(!m_window->Checked(box));
    }

    // The only entry: Next and Pre stay disabled; Del empties everything.
    void aListOfOne() {
        m_window->Load({RecordingFile("quad.kvx")});
        QVERIFY(m_world->Live("Video4.kvx"));
        QVERIFY(!m_window->Enabled(1026) && !m_window->Enabled(1030));
        QCOMPARE(m_window->SplitFolders().size(), 1);
        m_window->Click(1038);
        QVERIFY(m_window->ComboItems().isEmpty());
        QVERIFY(m_world->AllGone());
        QVERIFY(m_window->SplitFolders().isEmpty());
        QCOMPARE(m_window->Text(1041), QString("0"));
        QCOMPARE(m_window->dlg().windowTitle(), QString("Teza Media Player"));
    }

    // Other windows of the process edit the list with messages: append a
    // path, open an entry, remove one; indexes out of range are ignored.
    void listMessages() {
        using namespace korvo::mainwindow;
        const std::string added = RecordingFile("lone3.kvx");
        AppendFileMessage append(added);
        QVERIFY(QCoreApplication::sendEvent(&m_window->dlg(), &append));
        QCOMPARE(m_window->ComboItems(), Paths() << QString::fromStdString(added));
        QCOMPARE(m_window->ComboSelection(), 3);
        // Nothing is opened by appending.
        QCOMPARE(m_window->dlg().windowTitle(), Paths()[0]);
        QVERIFY(m_world->Live("Video1.kvx")->Running());

        for (long index : {-1L, 4L, 99L}) {
            FileIndexMessage open(kOpenFileMessage, index);
            FileIndexMessage remove(kRemoveFileMessage, index);
            QVERIFY(QCoreApplication::sendEvent(&m_window->dlg(), &open));
            QVERIFY(QCoreApplication::sendEvent(&m_window->dlg(), &remove));
        }
        QCOMPARE(m_window->ComboItems().size(), 4);
        QVERIFY(m_world->Live("Video1.kvx")->Running());

        FileIndexMessage open(kOpenFileMessage, 3);
        QVERIFY(QCoreApplication::sendEvent(&m_window->dlg(), &open));
        QCOMPARE(m_window->dlg().windowTitle(), QString::fromStdString(added));
        QVERIFY(m_world->Live("Video3.kvx")->Running());
        QCOMPARE(m_world->LiveCount(), 2);
        QCOMPARE(m_window->SplitFolders().size(), 1);

        // Removing the open entry closes it; the combo box and the numbers
        // follow the list.
        FileIndexMessage removeOpen(kRemoveFileMessage, 3);
        QVERIFY(QCoreApplication::sendEvent(&m_window->dlg(), &removeOpen));
        QVERIFY(m_world->AllGone());
        QVERIFY(m_window->SplitFolders().isEmpty());
        QCOMPARE(m_window->ComboItems(), Paths());
        QCOMPARE(m_window->ComboSelection(), -1);
        QCOMPARE(m_window->Text(1041), QString("3"));
        QCOMPARE(m_window->Text(1042), QString("0"));
        QCOMPARE(m_window->dlg().windowTitle(), QString("Teza Media Player"));

        // Removing an entry before the open one: what the combo box shows
        // is still what Start opens.
        SelectEntry(1);
        m_window->Click(1039);
        FileIndexMessage removeFirst(kRemoveFileMessage, 0);
        QVERIFY(QCoreApplication::sendEvent(&m_window->dlg(), &removeFirst));
        QCOMPARE(m_window->ComboItems(), Paths().mid(1));
        QCOMPARE(m_window->ComboSelection(), 0);
        QCOMPARE(m_window->Text(1042), QString("1"));
        QVERIFY(m_world->Live("Video4.kvx")->Running());
        SelectEntry(1);
        m_window->Click(1039);
        QCOMPARE(m_window->dlg().windowTitle(), Paths()[2]);
        QVERIFY(m_world->Live("single.kvx"));
    }

  private:
    QStringList Paths() const {
        QStringList paths;
        for (const std::string& file : m_files) paths << QString::fromStdString(file);
        return paths;
    }
    void SelectEntry(int index) {
        qobject_cast<QComboBox*>(m_window->Item(1037))->setCurrentIndex(index);
    }
    // The graph plays a file of the split folder `folder`.
    bool Holds(const FakeGraphRecord* graph, const QString& folder) const {
        return graph && !folder.isEmpty() &&
               QString::fromStdString(graph->path)
                   .startsWith(m_window->TempRoot() + "/" + folder + "/");
    }

    std::unique_ptr<FakeGraphWorld> m_world;
    std::unique_ptr<WindowHarness> m_window;
    std::vector<std::string> m_files;
};

QTEST_MAIN(FileListTest)
#include "file_list_test.moc"
