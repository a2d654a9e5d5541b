// SIGTERM, SIGINT and SIGHUP end the real program in every state: a box
// open at start (a damaged class registry) before the window's loop runs,
// the window with nothing open, a recording playing, and a box open inside
// an open whose split failed. The program ends on its own, and leaves no
// split folder behind. Boxes are real Qt boxes here (no KORVO_MESSAGE_LOG):
// nobody presses their buttons.
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <memory>

#include "tests/support/lock_holder.h"
#include "tests/support/player_home.h"
#include "tests/support/thread_names.h"

namespace {

using korvo::test::LockHolder;
using korvo::test::PlayerHome;
using korvo::test::ThreadNames;

const QString kPlayer = QStringLiteral(KORVO_PLAYER);
const QString kRecordings = QStringLiteral(KORVO_WINDOW_RECORDINGS);
// The program ends well within a second; the bound leaves room for a busy
// machine (the time itself is measured in bench/).
constexpr int kEndBoundMs = 5000;
constexpr int kReachMs = 60000;

// The fields of /proc/PID/stat after the command's closing parenthesis:
// state is the first, the parent the 2nd, utime the 12th and stime the
// 13th.
QList<QByteArray> StatFields(const QString& pid) {
    QFile stat("/proc/" + pid + "/stat");
    if (!stat.open(QIODevice::ReadOnly)) return {};
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2).split(' ');
}

// User and system time of all the process's threads, in clock ticks; -1
// when it cannot be read.
qint64 CpuTicks(qint64 pid) {
    const QList<QByteArray> fields = StatFields(QString::number(pid));
    if (fields.size() < 13) return -1;
    return fields[11].toLongLong() + fields[12].toLongLong();
}

// GStreamer scans new plugins in a child process.
bool HasChildren(qint64 pid) {
    const QByteArray parent = QByteArray::number(pid);
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!entry.front().isDigit()) continue;
        const QList<QByteArray> fields = StatFields(entry);
        if (fields.size() > 1 && fields[1] == parent) return true;
    }
    return false;
}

// Waits until the process, with no child, uses (almost) no CPU for half a
// second: it waits in an event loop for the user.
bool WaitsForTheUser(qint64 pid) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kReachMs) {
        const qint64 before = CpuTicks(pid);
        QTest::qWait(500);
        const qint64 after = CpuTicks(pid);
        if (before < 0 || after < 0) return false;
        if (after - before <= 2 && !HasChildren(pid)) return true;
    }
    return false;
}

}  // namespace

class PlayerTerminationTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QVERIFY(m_gstRegistry.isValid()); }

    void init() {
        m_home = std::make_unique<PlayerHome>();
        QVERIFY(m_home->valid());
    }

    void cleanup() { m_home.reset(); }

    void signalEndsTheProgram_data() {
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("state");
        const struct {
            int number;
            const char* name;
        } kinds[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};
        for (const auto& signal : kinds) {
            for (const char* state :
                 {"box at start", "idle window", "playing", "box after failed split"})
                QTest::addRow("%s, %s", signal.name, state) << signal.number << QString(state);
        }
    }

    void signalEndsTheProgram() {
        QFETCH(int, signal);
        QFETCH(QString, state);
        QProcess player;
        Start(player, state);
        Reach(player, state);
        if (QTest::currentTestFailed()) {
            player.kill();
            player.waitForFinished(5000);
            return;
        }

        QVERIFY(::kill(static_cast<pid_t>(player.processId()), signal) == 0);
        const bool ended = player.waitForFinished(kEndBoundMs);
        if (!ended) {
            player.kill();
            player.waitForFinished(5000);
        }
        QVERIFY2(ended, "still running after the signal");
        QCOMPARE(player.exitStatus(), QProcess::NormalExit);
        QCOMPARE(player.exitCode(), 0);
        QVERIFY2(LeftInTempRoot().isEmpty(), qPrintable(LeftInTempRoot().join('\n')));
        QCOMPARE(LockHolder(Path("run/RU vadoro.lock")), 0);
    }

  private:
    QString Path(const QString& name) const { return m_home->Path(name); }
    static QString Recording(const QString& name) { return kRecordings + "/" + name; }

    // The temporary root and its fallback, and everything below them.
    QStringList LeftInTempRoot() const {
        QStringList left;
        for (const QString& root : {Path("cache/RUvadoro"), Path("cache/RUvadoro.1")}) {
            if (!QFileInfo::exists(root)) continue;
            left << root;
            QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) left << it.next();
        }
        return left;
    }

    void Start(QProcess& process, const QString& state) {
        QProcessEnvironment env = m_home->Environment(QStringLiteral(KORVO_TEST_REGISTRY),
                                                      QStringLiteral(KORVO_GST_PLUGIN_DIR));
        env.remove("KORVO_MESSAGE_LOG");  // real boxes
        env.insert("GST_REGISTRY_1_0", m_gstRegistry.filePath("registry.bin"));
        env.insert("KORVO_AUDIO_SINK", "fakeaudiosink");
        QStringList args;
        if (state == "box at start") {
            // Cut short inside a value: the registry cannot be read.
            QFile damaged(Path("registry"));
            QVERIFY(damaged.open(QIODevice::WriteOnly));
            damaged.write("KORVO-REGISTRY 1\n[CLSID\\{x}]\n@=\"cut");
            damaged.close();
            env.insert("KORVO_REGISTRY", Path("registry"));
        } else if (state == "playing") {
            args << Recording("quad.kvx");
        } else if (state == "box after failed split") {
            args << Recording("broken_truncated.kvx");
        }
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(kPlayer, args);
        QVERIFY(process.waitForStarted(5000));
    }

    // Waits until the program is in `state`. The window listens for other
    // copies' files from the moment it shows: before that, a program
    // waiting for the user waits in a box of the start-up.
    void Reach(QProcess& player, const QString& state) {
        const qint64 pid = player.processId();
        QTRY_COMPARE_WITH_TIMEOUT(LockHolder(Path("run/RU vadoro.lock")), pid, kReachMs);
        const QString socket = Path("run/RU vadoro.socket");
        if (state == "box at start") {
            QVERIFY(WaitsForTheUser(pid));
            QVERIFY2(!QFile::exists(socket), "the window is up: no box held the start-up");
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socket), kReachMs);
        if (state == "playing") {
            QTRY_VERIFY_WITH_TIMEOUT(!ThreadNames(pid).filter(":src").isEmpty(), kReachMs);
            QVERIFY(!LeftInTempRoot().isEmpty());  // the split folder the signal must remove
        } else if (state == "box after failed split") {
            // The split failed; the box stops the open before the own file's
            // graph is built.
            QVERIFY(WaitsForTheUser(pid));
            QVERIFY2(ThreadNames(pid).filter(":src").isEmpty(),
                     "the recording plays: no box held it");
        } else {
            QVERIFY(WaitsForTheUser(pid));
        }
    }

    QTemporaryDir m_gstRegistry;
    std::unique_ptr<PlayerHome> m_home;
};

QTEST_GUILESS_MAIN(PlayerTerminationTest)
#include "termination_test.moc"
