// The program killed outright (SIGKILL) while it splits and while it plays:
// the next start takes the single-instance lock at once (a lock never
// outlives its process), sweeps what the dead one left in the temporary
// root, and opens and plays a recording as usual. Message boxes go to a log
// (KORVO_MESSAGE_LOG).
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "tests/support/lock_holder.h"
#include "tests/support/player_home.h"
#include "tests/support/thread_names.h"

namespace {

using korvo::test::LockHolder;
using korvo::test::PlayerHome;
using korvo::test::ThreadNames;

const QString kPlayer = QStringLiteral(KORVO_PLAYER);

}  // namespace

class CrashRecoveryTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        QVERIFY(m_recordings.isValid());
        // Large enough that the split is still running when it is caught.
        QVERIFY(Record("long.kvx", {"--large", "160", "--size", "160x128"}));
        QVERIFY(Record("quad.kvx", {"--duration", "3", "--size", "160x128"}));
    }

    void init() {
        m_home = std::make_unique<PlayerHome>();
        QVERIFY(m_home->valid());
    }

    void cleanup() { m_home.reset(); }

    void killedDuringSplit() {
        const QString recording = m_recordings.filePath("long.kvx");
        const QByteArray before = Checksum(recording);
        QProcess first;
        Start(first, {recording});
        // Caught while the channel files are being written.
        QTRY_VERIFY_WITH_TIMEOUT(SplitFiles() > 0, 60000);
        const QStringList left = Folders();
        first.kill();
        QVERIFY(first.waitForFinished(10000));
        QCOMPARE(left.size(), 1);
        QCOMPARE(Checksum(recording), before);
        MarkLeftBehind(left);
        ExpectCleanRestart(left);
    }

    void killedDuringPlayback() {
        QProcess first;
        Start(first, {m_recordings.filePath("quad.kvx")});
        // All five channel files made: the graphs are built and play.
        QTRY_COMPARE_WITH_TIMEOUT(SplitFiles(), 5, 60000);
        // Streaming threads (named after their pads) run the graphs.
        QTRY_VERIFY_WITH_TIMEOUT(!ThreadNames(first.processId()).filter(":src").isEmpty(), 30000);
        const QStringList left = Folders();
        first.kill();
        QVERIFY(first.waitForFinished(10000));
        QCOMPARE(left.size(), 1);
        MarkLeftBehind(left);
        ExpectCleanRestart(left);
    }

  private:
    // A new start holds the lock, sweeps `left`, splits and plays the
    // four-channel recording, and closes cleanly on SIGTERM.
    void ExpectCleanRestart(const QStringList& left) {
        QProcess next;
        Start(next, {m_recordings.filePath("quad.kvx")});
        QTRY_COMPARE_WITH_TIMEOUT(LockHolder(Path("run/RU vadoro.lock")), next.processId(), 30000);
        // The new split may reuse a swept folder's name within the same
        // second; what the dead copy left is known by its mark. Until the
        // sweep has run, the dead copy's own five files are still there.
        for (const QString& old : left) {
            QTRY_VERIFY2_WITH_TIMEOUT(!QFile::exists(Root() + "/" + old + "/" + kLeftMark),
                                      qPrintable(old), 30000);
        }
        QTRY_COMPARE_WITH_TIMEOUT(SplitFiles(), 5, 60000);
        QCOMPARE(Folders().size(), 1);
        QVERIFY2(Messages().isEmpty(), qPrintable(Messages().join('\n')));
        QCOMPARE(next.state(), QProcess::Running);
        next.terminate();
        QVERIFY(next.waitForFinished(30000));
        QCOMPARE(next.exitStatus(), QProcess::NormalExit);
        QVERIFY2(Folders().isEmpty(), qPrintable(Folders().join(',')));
        QCOMPARE(LockHolder(Path("run/RU vadoro.lock")), 0);
    }

    bool Record(const QString& name, const QStringList& options) {
        QProcess recsim;
        recsim.start("/usr/bin/python3", QStringList{KORVO_RECSIM, "-o", m_recordings.filePath(name),
                                                     "--manifest", m_recordings.filePath(name + ".json")} +
                                             options);
        return recsim.waitForFinished(600000) && recsim.exitCode() == 0;
    }

    static QByteArray Checksum(const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return {};
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(&file);
        return hash.result().toHex();
    }

    static constexpr const char* kLeftMark = "left-by-the-killed-copy";

    // Marks what the killed copy left, so the sweep can be told apart from a
    // new folder of the same name.
    void MarkLeftBehind(const QStringList& left) const {
        for (const QString& folder : left) {
            QFile mark(Root() + "/" + folder + "/" + kLeftMark);
            QVERIFY(mark.open(QIODevice::WriteOnly));
        }
    }

    QString Path(const QString& name) const { return m_home->Path(name); }
    QString Root() const { return Path("cache/RUvadoro"); }
    QStringList Folders() const {
        return QDir(Root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    int SplitFiles() const {
        int n = 0;
        for (const QString& folder : Folders()) n += QDir(Root() + "/" + folder).entryList(QDir::Files).size();
        return n;
    }

    void Start(QProcess& process, const QStringList& args) const {
        QProcessEnvironment env = m_home->Environment(QStringLiteral(KORVO_TEST_REGISTRY),
                                                      QStringLiteral(KORVO_GST_PLUGIN_DIR));
        env.insert("KORVO_AUDIO_SINK", "fakeaudiosink");
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(kPlayer, args);
        QVERIFY(process.waitForStarted(5000));
    }

    QStringList Messages() const { return m_home->Messages(); }

    QTemporaryDir m_recordings;
    std::unique_ptr<PlayerHome> m_home;
};

QTEST_GUILESS_MAIN(CrashRecoveryTest)
#include "crash_recovery_test.moc"
