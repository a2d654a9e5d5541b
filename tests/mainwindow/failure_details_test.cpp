// The details under a message about a file that cannot be opened, split or
// written: the file and the reason found where it failed (the system's
// error, or what the check of the recording found). The message text is the
// one each failure always had.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QFile>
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

// A file size limit for this process while it lives: writes past it fail
// with EFBIG, as on a full disk, instead of ending the process.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        m_signal = ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit limit{bytes, m_saved.rlim_max};
        m_set = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        ::signal(SIGXFSZ, m_signal);
    }
    bool set() const { return m_set; }

  private:
    rlimit m_saved{};
    sighandler_t m_signal = SIG_DFL;
    bool m_set = false;
};

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

class FailureDetailsTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        m_world = std::make_unique<FakeGraphWorld>();
        m_window = std::make_unique<WindowHarness>(FakeGraphFactory(m_world.get()));
        QVERIFY(m_window->valid());
    }

    void cleanup() {
        SetAviTargetChooser(nullptr);
        m_window.reset();
        m_world.reset();
    }

    // The file as dropped, the first box's text and the reason in its
    // details.
    void openingFailureNamesFileAndReason_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");    // a pattern of the box's text
        QTest::addColumn<QString>("reason");  // a pattern of the reason
        const QString unreadable = "^Failed to open the file to read, please check it !$";
        const QString parse = "^The KVX File Parse Error";
        QTest::newRow("missing") << "missing" << unreadable << "^No such file or directory$";
        QTest::newRow("unreadable") << "unreadable" << unreadable << "^Permission denied$";
        QTest::newRow("folder") << "folder" << unreadable << "^This is a folder, not a file$";
        QTest::newRow("empty") << "empty" << parse << "^The file is empty$";
        QTest::newRow("not a recording")
            << "text" << parse << "^This is not a recording: it does not start with an ASF header$";
        QTest::newRow("truncated")
            << "truncated" << QString("^The KVX File Parse Error \\(KVX_ERROR_EOF\\)")
            << "^The recording ends after \\d+ of \\d+ packets$";
        QTest::newRow("name") << "name"
                              << "^Not supported file format !!!$"
                              << "^The name holds neither .kvx nor .asf$";
        QTest::newRow("disk full") << "full"
                                   << "could not be written \\(KVX_ERROR_WRITE\\)"
                                   << "^File too large$";
    }

    void openingFailureNamesFileAndReason() {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(QString, reason);
        QTemporaryDir folder;
        QString path = folder.filePath("rec.kvx");
        if (kind == "unreadable") {
            if (::geteuid() == 0) QSKIP("permissions do not stop this user from reading");
            QVERIFY(!CopyInto(folder, RecordingFile("mask0101.kvx"), "rec.kvx").empty());
            QVERIFY(QFile::setPermissions(path, QFile::WriteOwner));
        } else if (kind == "folder") {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == "empty") {
            QVERIFY(WriteFile(path, {}));
        } else if (kind == "text") {
            QVERIFY(WriteFile(path, QByteArray(2000, '0')));
        } else if (kind == "truncated") {
            QVERIFY(!CopyInto(folder, RecordingFile("broken_truncated.kvx"), "rec.kvx").empty());
        } else if (kind == "name") {
            path =
                QString::fromStdString(CopyInto(folder, RecordingFile("mask0101.kvx"), "rec.mp4"));
        } else if (kind == "full") {
            QVERIFY(!CopyInto(folder, RecordingFile("quad.kvx"), "rec.kvx").empty());
        }

        {
            std::unique_ptr<FileSizeLimit> limit;
            if (kind == "full") {
                limit = std::make_unique<FileSizeLimit>(4096);
                QVERIFY(limit->set());
            }
            m_window->Drop({path.toStdString()});
        }
        QVERIFY(!m_window->messages.boxes.empty());
        const MessageRecorder::Box& box = m_window->messages.boxes[0];
        QVERIFY2(QRegularExpression(text).match(QString::fromStdString(box.text)).hasMatch(),
                 box.text.c_str());
        const QStringList lines = QString::fromStdString(box.details).split('\n');
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], "File: " + path);
        QVERIFY2(lines[1].startsWith("Reason: "), box.details.c_str());
        QVERIFY2(QRegularExpression(reason).match(lines[1].mid(8)).hasMatch(), box.details.c_str());
    }

    // An export into a folder nobody may write to: the closing box names
    // the folder and the system's reason.
    void exportIntoReadOnlyFolderNamesReason() {
        QTemporaryDir target;
        QString readOnly = target.filePath("locked");
        QVERIFY(QDir().mkpath(readOnly));
        QVERIFY(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner));
        // Folder permissions do not stop root; sysfs refuses new files to it.
        if (::geteuid() == 0) readOnly = "/sys";
        SetAviTargetChooser([readOnly](QWidget*, const std::string&) {
            return (readOnly + "/mine.avi").toStdString();
        });
        m_window->Load({RecordingFile("quad.kvx")});
        QVERIFY(m_world->Live("Video1.kvx") != nullptr);
        m_window->Menu(kCmdExportAvi);
        QTRY_COMPARE(m_window->messages.boxes.size(), std::size_t(1));
        const MessageRecorder::Box& box = m_window->messages.boxes[0];
        QVERIFY2(QString::fromStdString(box.text).contains("no file can be made in"),
                 box.text.c_str());
        QVERIFY2(QString::fromStdString(box.details)
                     .startsWith("File: " + readOnly + "/\nReason: Permission denied"),
                 box.details.c_str());
    }

  private:
    std::unique_ptr<FakeGraphWorld> m_world;
    std::unique_ptr<WindowHarness> m_window;
};

QTEST_MAIN(FailureDetailsTest)
#include "failure_details_test.moc"
