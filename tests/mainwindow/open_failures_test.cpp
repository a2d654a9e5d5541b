// What the user is told when a recording cannot be opened or split, and
// what the window does next: nothing for a file it refuses, the
// recording's own file for one the splitter refuses.
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "fake_graph.h"
#include "player/recording/recording_check.h"
#include "window_harness.h"

namespace {

const QString kProgram = "KorvoMediaPlayer";

QString ParseError(const char* name) {
    return QString("The KVX File Parse Error (%1).....").arg(name);
}

}  // namespace

class OpenFailuresTest : public QObject {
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

    // Every code of both tables, and codes neither table names.
    void messageTables_data() {
        QTest::addColumn<bool>("split");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        struct Row {
            int code;
            const char* name;
        };
        const Row both[] = {{-9007, "KVX_ERROR_INVALID_PAYLOAD_HEADER"},
                            {-9006, "KVX_ERROR_INVALID_PAYLOAD_COUNT"},
                            {-9005, "KVX_ERROR_INVALID_STREAM_NUMBER"},
                            {-9004, "KVX_ERROR_INVALID_MULTIPAYLOAD_SIZE"},
                            {-9003, "KVX_ERROR_INVALID_PACKET_SIZE"},
                            {-9000, "KVX_ERROR_FAIL_OPEN_FILE"}};
        for (const Row& row : both) {
            QTest::addRow("open %d", row.code) << false << row.code << ParseError(row.name);
            QTest::addRow("split %d", row.code) << true << row.code << ParseError(row.name);
        }
        const Row splitOnly[] = {{-303, "KVX_ERROR_INVALID_OBJECT_SIZE"},
                                 {-302, "KVX_ERROR_INVALID_OBJECT"},
                                 {-301, "KVX_ERROR_INVALID_VALUE"},
                                 {-300, "KVX_ERROR_INVALID_LENGTH"},
                                 {-202, "KVX_ERROR_INTERNAL"},
                                 {-100, "KVX_ERROR_INTERNAL"},
                                 {-201, "KVX_ERROR_EOF"},
                                 {-200, "KVX_ERROR_NEEDS_BYTES"},
                                 {-101, "KVX_ERROR_OUTOFMEM"}};
        for (const Row& row : splitOnly) {
            QTest::addRow("split %d", row.code) << true << row.code << ParseError(row.name);
            // Opening names only its own six codes.
            QTest::addRow("open %d", row.code)
                << false << row.code << QString("The KVX File Parse Error (?].....");
        }
        for (int other : {-1, -99, -102, -203, -304, -401, -8999, -9001, -9002, -9008, -9100}) {
            QTest::addRow("split other %d", other)
                << true << other << QString("The KVX File Parse Error ( ? ).....");
            QTest::addRow("open other %d", other)
                << false << other << QString("The KVX File Parse Error (?].....");
        }
    }

    void messageTables() {
        QFETCH(bool, split);
        QFETCH(int, code);
        QFETCH(QString, message);
        const std::string shown = split ? korvo::recording::SplitFailureMessage(code)
                                        : korvo::recording::OpenFailureMessage(code);
        QCOMPARE(QString::fromStdString(shown), message);
    }

    // Broken recordings made by the simulator: the splitter's message, then
    // the recording plays from its own file. The first three are refused
    // when opened; the others fail half way through the split, after it
    // has written channel files, which are gone as soon as it has failed.
    // The recording cut in its last packet is offered for salvage (a Yes/No
    // box after the message); the recorder's answer takes neither.
    void brokenRecordingPlaysItsOwnFile_data() {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("message");
        QTest::newRow("packet size")
            << "packet_size_65536" << ParseError("KVX_ERROR_INVALID_PACKET_SIZE");
        QTest::newRow("header value")
            << "bitmap_width_mismatch" << QString("The KVX File Parse Error (?].....");
        QTest::newRow("cut header")
            << "truncated_header" << QString("The KVX File Parse Error (?].....");
        QTest::newRow("stream number")
            << "stream_6" << ParseError("KVX_ERROR_INVALID_STREAM_NUMBER");
        QTest::newRow("cut packet") << "truncated" << ParseError("KVX_ERROR_EOF");
        QTest::newRow("fragment size")
            << "fragment_size_mismatch" << ParseError("KVX_ERROR_INVALID_MULTIPAYLOAD_SIZE");
        QTest::newRow("replicated length")
            << "replicated_length_4" << ParseError("KVX_ERROR_INVALID_LENGTH");
    }

    void brokenRecordingPlaysItsOwnFile() {
        QFETCH(QString, variant);
        QFETCH(QString, message);
        const std::string path = RecordingFile("broken_" + variant.toStdString() + ".kvx");
        m_window->Load({path});
        const bool offered = variant == "truncated";
        QCOMPARE(m_window->messages.boxes.size(), std::size_t(offered ? 2 : 1));
        QCOMPARE(QString::fromStdString(m_window->messages.boxes[0].text), message);
        QCOMPARE(QString::fromStdString(m_window->messages.boxes[0].caption), kProgram);
        if (offered)
            QCOMPARE(m_window->messages.boxes[1].buttons, korvo::platform::MessageButtons::YesNo);
        QCOMPARE(m_world->LiveCount(), 1);
        FakeGraphRecord* graph =
            m_world->Live(QFileInfo(QString::fromStdString(path)).fileName().toStdString());
        QVERIFY(graph);
        QCOMPARE(graph->path, path);
        QVERIFY(graph->Running());
        QCOMPARE(m_window->dlg().windowTitle(), QString::fromStdString(path));
        QVERIFY2(LeftInTempRoot().isEmpty(), qPrintable(LeftInTempRoot().join('\n')));

        m_window->Click(1038);
        QVERIFY(m_world->AllGone());
        QVERIFY(m_window->SplitFolders().isEmpty());
    }

    // A failed split whose recording cannot be played from its own file
    // either (no graph builds) leaves nothing behind, the salvage offered
    // and not taken included.
    void failedSplitWithNothingToPlayLeavesNothing() {
        m_window.reset();
        m_window = std::make_unique<WindowHarness>([] { return std::unique_ptr<ChannelGraph>(); });
        QVERIFY(m_window->valid());
        m_window->Load({RecordingFile("broken_truncated.kvx")});
        QCOMPARE(m_window->messages.boxes.size(), std::size_t(2));
        QCOMPARE(QString::fromStdString(m_window->messages.boxes[0].text),
                 ParseError("KVX_ERROR_EOF"));
        QCOMPARE(m_window->messages.boxes[1].buttons, korvo::platform::MessageButtons::YesNo);
        QVERIFY2(LeftInTempRoot().isEmpty(), qPrintable(LeftInTempRoot().join('\n')));
    }

    // Files the window refuses before splitting: one message, nothing
    // opened, and what was open before is closed all the same.
    void refusedFileOpensNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("channelByte");  // -1: the recording's own; -2: unreadable
        QTest::addColumn<QString>("message");
        const QString format = "Not supported file format !!!";
        QTest::newRow("mp4") << "clip.mp4" << -1 << format;
        QTest::newRow("kvx without dot") << "clipkvx" << -1 << format;
        QTest::newRow("kvx before the dot") << "kvx.txt" << -1 << format;
        const QString channel = "The Audio channel definition isn't correct, please check it !";
        for (int low = 5; low <= 15; ++low)
            QTest::addRow("channel byte %d", low) << "byte.kvx" << low << channel;
        QTest::newRow("channel byte 0xA5") << "byte.kvx" << 0xA5 << channel;
        QTest::newRow("channel byte 0x1F") << "byte.kvx" << 0x1F << channel;
        const QString unreadable = "Failed to open the file to read, please check it !";
        QTest::newRow("missing file") << "" << -1 << unreadable;
        QTest::newRow("no read permission") << "locked.kvx" << -2 << unreadable;
    }

    void refusedFileOpensNothing() {
        QFETCH(QString, name);
        QFETCH(int, channelByte);
        QFETCH(QString, message);
        QTemporaryDir folder;
        std::string path = folder.filePath("gone.kvx").toStdString();
        if (!name.isEmpty()) {
            path = CopyInto(folder, RecordingFile("mask0101.kvx"), name.toStdString());
            if (channelByte >= 0) QVERIFY(PatchByte(path, 649, channelByte));
            if (channelByte == -2) {
                if (::geteuid() == 0) QSKIP("permissions do not stop this user from reading");
                QVERIFY(QFile::setPermissions(QString::fromStdString(path), QFile::WriteOwner));
            }
        }
        m_window->Load({RecordingFile("mask1101.kvx")});
        QVERIFY(m_world->LiveCount() > 0);

        m_window->Drop({path});
        QCOMPARE(m_window->messages.boxes.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(m_window->messages.boxes[0].text), message);
        QCOMPARE(QString::fromStdString(m_window->messages.boxes[0].caption), kProgram);
        QVERIFY(m_world->AllGone());
        QVERIFY(m_window->SplitFolders().isEmpty());
        QCOMPARE(m_window->ComboItems(), QStringList{QString::fromStdString(path)});
        QCOMPARE(m_window->Text(1042), QString("0"));
        for (int box = 1021; box <= 1025; ++box) {
            QVERIFY(!m_window->Checked(box));
            QVERIFY(!m_window->Enabled(box));
        }
        // Transport finds nothing to work on.
        m_window->Click(1016);
        QCOMPARE(m_world->LiveCount(), 0);
    }

    // A file of the user's named like the temporary root is left as it is;
    // the split goes to the folder beside it.
    void aFileInTheRootsPlaceStaysAndTheSplitGoesBesideIt() {
        QFile users(m_window->TempRoot());
        QVERIFY(users.open(QIODevice::WriteOnly));
        users.write("the user's own");
        users.close();
        m_window->Load({RecordingFile("mask0101.kvx")});
        QVERIFY(m_window->messages.boxes.empty());
        FakeGraphRecord* graph = m_world->Live("Video1.kvx");
        QVERIFY(graph);
        QVERIFY2(
            QString::fromStdString(graph->path).startsWith(m_window->TempRoot() + ".1/tempFile"),
            graph->path.c_str());
        QVERIFY(graph->Running());
        m_window->Menu(32776);  // Close All File
        QVERIFY(m_world->AllGone());
        QVERIFY(QDir(m_window->TempRoot() + ".1")
                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                    .isEmpty());
        QVERIFY(users.open(QIODevice::ReadOnly));
        QCOMPARE(users.readAll(), QByteArray("the user's own"));
    }

    // With no folder to split into (both names taken), the user is told
    // and the recording plays from its own file.
    void noSplitFolderPlaysTheOwnFile() {
        for (const QString& name : {m_window->TempRoot(), m_window->TempRoot() + ".1"}) {
            QFile blocker(name);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            blocker.close();
        }
        m_window->Load({RecordingFile("mask0101.kvx")});
        QCOMPARE(m_window->messages.boxes.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(m_window->messages.boxes[0].text),
                 QString("Create Dir error!"));
        QCOMPARE(QString::fromStdString(m_window->messages.boxes[0].caption), kProgram);
        QCOMPARE(m_world->LiveCount(), 1);
        QVERIFY(m_world->Live("mask0101.kvx")->Running());
        m_window->Menu(32776);  // Close All File
        QVERIFY(m_world->AllGone());
        QVERIFY(QFileInfo(m_window->TempRoot()).isFile());
        QVERIFY(QFileInfo(m_window->TempRoot() + ".1").isFile());
    }

    // The high nibble of the channel byte is not looked at.
    void channelByteHighNibbleIsIgnored() {
        QTemporaryDir folder;
        const std::string path = CopyInto(folder, RecordingFile("mask0101.kvx"), "byte.kvx");
        QVERIFY(PatchByte(path, 649, 0xF2));
        m_window->Load({path});
        QVERIFY(m_window->messages.boxes.empty());
        QVERIFY(m_world->Live("Video3.kvx")->Running());
    }

  private:
    // Every entry below the temporary root, folders and files alike.
    QStringList LeftInTempRoot() const {
        QStringList left;
        QDirIterator it(m_window->TempRoot(),
                        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) left << it.next();
        return left;
    }

    static bool PatchByte(const std::string& path, qint64 offset, int value) {
        QFile file(QString::fromStdString(path));
        if (!file.open(QIODevice::ReadWrite) || !file.seek(offset)) return false;
        const char byte = static_cast<char>(value);
        return file.write(&byte, 1) == 1;
    }

    std::unique_ptr<FakeGraphWorld> m_world;
    std::unique_ptr<WindowHarness> m_window;
};

QTEST_MAIN(OpenFailuresTest)
#include "open_failures_test.moc"
