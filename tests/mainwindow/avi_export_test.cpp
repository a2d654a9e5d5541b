// The AVI export command through the window: the save dialog answered by
// the test, the recording split for real, stand-in graphs that carry the
// split files' paths, and the files written checked with ffmpeg against the
// channel files themselves.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "fake_graph.h"
#include "player/mainwindow/avi_target_chooser.h"
#include "player/mainwindow/file_menu.h"
#include "window_harness.h"

using namespace korvo::mainwindow;

namespace {

QByteArray Tool(const QStringList& args, bool* ok = nullptr) {
    QProcess process;
    process.start("ffmpeg", QStringList{"-v", "error"} + args);
    const bool done = process.waitForFinished(60000) && process.exitCode() == 0;
    if (ok) *ok = done;
    return process.readAllStandardOutput();
}

// Size and hash of each video packet as ffmpeg's demuxer reads it.
QStringList PacketHashes(const QString& path) {
    QStringList hashes;
    const QByteArray out = Tool({"-i", path, "-map", "0:v", "-c", "copy", "-f", "framemd5", "-"});
    for (const QByteArray& line : out.split('\n')) {
        const QList<QByteArray> fields = line.split(',');
        if (!line.startsWith('#') && fields.size() == 6)
            hashes << QString(fields[4].trimmed() + " " + fields[5].trimmed());
    }
    return hashes;
}

// Samples of the first sound stream, decoded by ffmpeg; -1 when it fails.
qint64 SoundSamples(const QString& path) {
    bool ok = false;
    const QByteArray pcm = Tool({"-i", path, "-map", "0:a", "-f", "s16le", "-"}, &ok);
    return ok ? pcm.size() / 2 : -1;
}

}  // namespace

class AviExportTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        m_world = std::make_unique<FakeGraphWorld>();
        m_window = std::make_unique<WindowHarness>(FakeGraphFactory(m_world.get()));
        QVERIFY(m_window->valid());
        m_target = std::make_unique<QTemporaryDir>();
        QVERIFY(m_target->isValid());
        m_proposed.clear();
        SetAviTargetChooser([this](QWidget*, const std::string& proposed) {
            m_proposed = QString::fromStdString(proposed);
            return m_answer;
        });
        m_answer = m_target->filePath("mine.avi").toStdString();
    }

    void cleanup() {
        SetAviTargetChooser(nullptr);
        m_window.reset();
        m_world.reset();
        m_target.reset();
    }

    // Channels 2 and 4 checked of four: their files, in turn, named by the
    // time each started and the channel, in the folder the user chose (the
    // typed name is not used); each holds the channel's frames unchanged
    // and all of the recording's sound.
    void exportsTheCheckedChannelsInTurn() {
        OpenQuadWithChannels({0, 2});
        m_window->Menu(kCmdExportAvi);
        QVERIFY(QRegularExpression("^\\d{14}$").match(m_proposed).hasMatch());
        QVERIFY(!MenuItem(kCmdExportAvi)->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(m_window->messages.boxes.size(), std::size_t(1), 30000);
        QVERIFY(MenuItem(kCmdExportAvi)->isEnabled());

        const QStringList files = TargetFiles();
        QCOMPARE(files.size(), 2);
        QVERIFY2(QRegularExpression("^\\d{14}_ch2\\.avi$").match(files[0]).hasMatch(),
                 qPrintable(files[0]));
        QVERIFY2(QRegularExpression("^\\d{14}_ch4\\.avi$").match(files[1]).hasMatch(),
                 qPrintable(files[1]));
        const QFileInfo second(m_target->filePath(files[0]));
        const QFileInfo fourth(m_target->filePath(files[1]));
        QVERIFY(second.lastModified() <= fourth.lastModified());

        const qint64 sound = SoundSamples(SplitFile("Audio1.wav"));
        QVERIFY(sound > 0);
        const QStringList names{"Video2.kvx", "Video4.kvx"};
        for (int k = 0; k < 2; ++k) {
            const QString avi = m_target->filePath(files[k]);
            const QStringList frames = PacketHashes(SplitFile(names[k]));
            QVERIFY(!frames.isEmpty());
            QCOMPARE(PacketHashes(avi), frames);
            QCOMPARE(SoundSamples(avi), sound);
        }
        const std::string& text = m_window->messages.boxes[0].text;
        QVERIFY2(text.find("2 file(s) written") != std::string::npos, text.c_str());
        for (const QString& file : files)
            QVERIFY(text.find(m_target->filePath(file).toStdString()) != std::string::npos);
    }

    // The user's Cancel in the save dialog: nothing is written or said.
    void cancelledDialogDoesNothing() {
        OpenQuadWithChannels({});
        m_answer.clear();
        m_window->Menu(kCmdExportAvi);
        QTest::qWait(200);
        QVERIFY(TargetFiles().isEmpty());
        QVERIFY(m_window->messages.boxes.empty());
        QVERIFY(MenuItem(kCmdExportAvi)->isEnabled());
    }

    // Cancel in the progress window: the file being written goes, the next
    // channel does not start, and the user is told.
    void cancelRemovesTheUnfinishedFile() {
        OpenQuadWithChannels({});
        m_window->Menu(kCmdExportAvi);
        QProgressDialog* progress = m_window->dlg().findChild<QProgressDialog*>();
        QVERIFY(progress && progress->isVisible());
        QVERIFY(progress->labelText().contains("channel 1"));
        QPushButton* cancel = progress->findChild<QPushButton*>();
        QVERIFY(cancel);
        cancel->click();
        QVERIFY(TargetFiles().isEmpty());
        QTest::qWait(300);
        QVERIFY(TargetFiles().isEmpty());
        QCOMPARE(m_window->messages.boxes.size(), std::size_t(1));
        QVERIFY(m_window->messages.boxes[0].text.find("cancelled") != std::string::npos);
        QVERIFY(MenuItem(kCmdExportAvi)->isEnabled());
    }

    // Closing the recording while a channel is written stops the export;
    // nothing half-written is left and nothing further starts.
    void closingTheRecordingAbortsTheExport() {
        OpenQuadWithChannels({});
        m_window->Menu(kCmdExportAvi);
        m_window->Menu(kCmdCloseFile);
        QVERIFY(TargetFiles().isEmpty());
        QTest::qWait(500);
        QVERIFY(TargetFiles().isEmpty());
        QVERIFY(m_window->messages.boxes.empty());
    }

    // Without a checked channel there is nothing to export, and the user
    // is told so.
    void noCheckedChannelWritesNothing() {
        OpenQuadWithChannels({0, 1, 2, 3});
        m_window->Menu(kCmdExportAvi);
        QCOMPARE(m_window->messages.boxes.size(), std::size_t(1));
        QVERIFY(TargetFiles().isEmpty());
    }

  private:
    // Opens the four-channel recording, stops it, and clears the boxes of
    // the channels given (0-based).
    void OpenQuadWithChannels(std::initializer_list<int> unchecked) {
        m_window->Load({RecordingFile("quad.kvx")});
        QVERIFY(m_world->Live("Video4.kvx") != nullptr);
        m_window->Click(1020);
        for (int channel : unchecked) {
            if (m_window->Checked(1021 + channel)) m_window->Click(1021 + channel);
            QVERIFY(!m_window->Checked(1021 + channel));
        }
    }

    QString SplitFile(const QString& name) const {
        FakeGraphRecord* graph = m_world->Live(name.toStdString());
        return graph ? QString::fromStdString(graph->path) : QString();
    }

    QStringList TargetFiles() const {
        return QDir(m_target->path()).entryList(QDir::Files, QDir::Name);
    }

    QAction* MenuItem(int command) const {
        for (QAction* item : GetSubMenu(m_window->dlg().Menu(), 0)->actions())
            if (CommandOf(item) == command) return item;
        return nullptr;
    }

    std::unique_ptr<FakeGraphWorld> m_world;
    std::unique_ptr<WindowHarness> m_window;
    std::unique_ptr<QTemporaryDir> m_target;
    std::string m_answer;
    QString m_proposed;
};

QTEST_MAIN(AviExportTest)
#include "avi_export_test.moc"
