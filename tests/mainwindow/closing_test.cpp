// Closing: "Close File", "Close All File", "Exit", the close box, and
// loading over an open recording. What is torn down, what the list shows
// afterwards, and what is left on disk in the temporary root.
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

#include "fake_graph.h"
#include "player/mainwindow/file_menu.h"
#include "window_harness.h"

using namespace korvo::mainwindow;

class ClosingTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        m_world = std::make_unique<FakeGraphWorld>();
        m_foldersWhenMade.clear();
        // Which split folders are on disk as each graph is made.
        m_window = std::make_unique<WindowHarness>(FakeGraphFactory(
            m_world.get(), [this] { m_foldersWhenMade.push_back(m_window->SplitFolders()); }));
        QVERIFY(m_window->valid());
        m_files = {RecordingFile("mask0101.kvx"), RecordingFile("mask1101.kvx")};
        m_window->Load(m_files);
        QCOMPARE(m_window->SplitFolders().size(), 1);
    }

    void cleanup() {
        m_window.reset();
        m_world.reset();
    }

    void closeFileClosesTheCurrentEntry() {
        m_window->Menu(kCmdCloseFile);
        QVERIFY(m_world->AllGone());
        QVERIFY(m_window->SplitFolders().isEmpty());
        QCOMPARE(m_window->ComboItems(), QStringList{QString::fromStdString(m_files[1])});
        QCOMPARE(m_window->ComboSelection(), -1);
        QCOMPARE(m_window->Text(1041), QString("1"));
        QCOMPARE(m_window->Text(1042), QString("0"));
        QCOMPARE(m_window->dlg().windowTitle(), QString("Teza Media Player"));
        for (int box = 1021; box <= 1025; ++box) QVERIFY(!m_window->Checked(box));

        // With nothing current it does nothing.
        m_window->Menu(kCmdCloseFile);
        QCOMPARE(m_window->ComboItems().size(), 1);
        QCOMPARE(m_window->Text(1041), QString("1"));
    }

    void closeAllEmptiesTheList() {
        m_window->Menu(kCmdCloseAllFiles);
        QVERIFY(m_world->AllGone());
        QVERIFY(m_window->SplitFolders().isEmpty());
        QVERIFY(m_window->ComboItems().isEmpty());
        QCOMPARE(m_window->Text(1041), QString("0"));
        QCOMPARE(m_window->Text(1042), QString("0"));
        QCOMPARE(m_window->Text(1028), QString("0"));
        QCOMPARE(m_window->dlg().windowTitle(), QString("Teza Media Player"));
        // Play finds nothing to play.
        const auto made = m_world->graphs.size();
        m_window->Click(1016);
        QCOMPARE(m_world->graphs.size(), made);

        // Exit after it finds nothing more to do, and still ends.
        QSignalSpy finished(&m_window->dlg(), &QDialog::finished);
        m_window->Menu(kCmdExit);
        QCOMPARE(finished.count(), 1);
        QVERIFY(!QDir(m_window->TempRoot()).exists());
    }

    // Exit and the close box tear everything down, stopped first, and sweep
    // the temporary root, also of folders nobody listed.
    void endingTheWindowLeavesNothing_data() {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("Exit") << false;
        QTest::newRow("close box") << true;
    }

    void endingTheWindowLeavesNothing() {
        QFETCH(bool, closeBox);
        const QString stray = m_window->TempRoot() + "/tempFile20090302100405";
        QVERIFY(QDir().mkpath(stray));
        QFile leftover(stray + "/Video1.kvx");
        QVERIFY(leftover.open(QIODevice::WriteOnly));
        leftover.close();

        QSignalSpy finished(&m_window->dlg(), &QDialog::finished);
        if (closeBox)
            QVERIFY(m_window->dlg().close());
        else
            m_window->Menu(kCmdExit);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Rejected));
        QVERIFY(m_world->AllGone());
        for (const auto& graph : m_world->graphs)
            if (graph->rendered)
                QVERIFY(graph->stateWhenDestroyed == FakeGraphRecord::State::Stopped);
        QVERIFY(!QDir(m_window->TempRoot()).exists());
        // Only the temporary root: the recordings stay.
        for (const std::string& file : m_files)
            QVERIFY(QFile::exists(QString::fromStdString(file)));
    }

    // Loading over an open recording: its folder is gone before the new
    // split's graphs are made.
    void loadingDeletesThePreviousFolderFirst() {
        const QStringList first = m_window->SplitFolders();
        m_foldersWhenMade.clear();
        m_window->Load({RecordingFile("quad.kvx")});
        QVERIFY(!m_foldersWhenMade.empty());
        for (const QStringList& folders : m_foldersWhenMade) QCOMPARE(folders.size(), 1);
        QCOMPARE(m_window->SplitFolders().size(), 1);
        QCOMPARE(m_world->LiveCount(), 5);
    }

    // A recording played from its own file: closing deletes nothing.
    void closingAnUnsplitRecordingDeletesNothing() {
        m_window->Load({RecordingFile("single.kvx")});
        QVERIFY(m_window->SplitFolders().isEmpty());
        const QString other = m_window->TempRoot() + "/tempFile20090302100405";
        QVERIFY(QDir().mkpath(other));
        m_window->Menu(kCmdCloseFile);
        QVERIFY(m_world->AllGone());
        QVERIFY(QDir(other).exists());
        QVERIFY(QFile::exists(QString::fromStdString(RecordingFile("single.kvx"))));
    }

  private:
    std::unique_ptr<FakeGraphWorld> m_world;
    std::unique_ptr<WindowHarness> m_window;
    std::vector<std::string> m_files;
    std::vector<QStringList> m_foldersWhenMade;
};

QTEST_MAIN(ClosingTest)
#include "closing_test.moc"
