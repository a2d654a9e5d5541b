// The program as a user starts it: one copy per user, and a start-up probe
// that closes the program when it cannot render. Message boxes are written
// to a log (KORVO_MESSAGE_LOG) instead of waiting for a click.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/support/lock_holder.h"
#include "tests/support/player_home.h"

namespace {

using korvo::test::LockHolder;
using korvo::test::PlayerHome;

const QString kPlayer = QStringLiteral(KORVO_PLAYER);
const QString kSystemPlugins = QStringLiteral("/usr/lib/x86_64-linux-gnu/gstreamer-1.0");

}  // namespace

// Qt Test runs init before and cleanup after each private test slot, so no PlayerHome object is
// shared between tests. A failed check returns from the slot early, and the QProcess destructors
// then kill whatever copies are still running.
class PlayerProcessTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        m_home = std::make_unique<PlayerHome>();
        QVERIFY(m_home->valid());
    }

    void cleanup() { m_home.reset(); }

    // The lock's holder, compared with the process ids, tells which copy is in charge: first the
    // original, still the original after the second copy has ended, then the third once the
    // original is dead.
    void secondCopyEndsAtOnceAndACopyAfterACrashRuns() {
        const QString lock = Path("run/RU vadoro.lock");
        QProcess first;
        Start(first, kPlayer);
        // The first copy must hold the lock before the second starts, or the two would race for it
        // and the wrong one could end.
        QTRY_COMPARE_WITH_TIMEOUT(LockHolder(lock), first.processId(), 20000);

        QProcess second;
        QElapsedTimer clock;
        clock.start();
        Start(second, kPlayer);
        // The wait is longer than the 5 s allowed below, so a copy that ends slowly fails with its
        // measured time. The clock started before the launch, which therefore counts too.
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(first.state(), QProcess::Running);
        QCOMPARE(LockHolder(lock), first.processId());
        QVERIFY(Messages().isEmpty());

        first.kill();  // a crash: no chance to clean up
        QVERIFY(first.waitForFinished(5000));
        QProcess third;
        Start(third, kPlayer);
        QTRY_COMPARE_WITH_TIMEOUT(LockHolder(lock), third.processId(), 20000);
        third.kill();
        third.waitForFinished(5000);
    }

    // Only the executable is copied to bin, so the probe file is absent beside it, and the message
    // has to name the path in that folder.
    void missingProbeFileClosesTheProgramAfterSayingSo() {
        QDir().mkpath(Path("bin"));
        const QString copy = Path("bin/KorvoMediaPlayer");
        QVERIFY(QFile::copy(kPlayer, copy));
        QProcess player;
        Start(player, copy);
        QVERIFY(player.waitForFinished(30000));
        QCOMPARE(player.exitStatus(), QProcess::NormalExit);
        QCOMPARE(player.exitCode(), 0);
        const QStringList messages = Messages();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].startsWith("KorvoMediaPlayer: ") &&
                     messages[0].contains("\"" + Path("bin/test.kvx") + "\""),
                 qPrintable(messages[0]));
    }

    // GStreamer without its libav plugin has no MPEG-4 decoder.
    void missingDecoderClosesTheProgramAfterTheDecoderWarning() {
        // Every system plugin except the libav one is linked into a folder of its own, which then
        // stands in for the system plugin path.
        QDir().mkpath(Path("plugins"));
        for (const QFileInfo& plugin : QDir(kSystemPlugins).entryInfoList({"*.so"}, QDir::Files)) {
            if (plugin.fileName() == "libgstlibav.so") continue;
            QVERIFY(QFile::link(plugin.filePath(), Path("plugins/" + plugin.fileName())));
        }
        QProcessEnvironment env = Environment();
        env.insert("GST_PLUGIN_SYSTEM_PATH_1_0", Path("plugins"));
        // GStreamer caches what it finds in a registry file. A separate one keeps this reduced
        // plugin set apart from the registry the other tests name.
        env.insert("GST_REGISTRY_1_0", Path("gst-registry.bin"));
        QProcess player;
        player.setProcessEnvironment(env);
        // Start() would replace this environment with the plain one, so the process is launched
        // directly.
        player.start(kPlayer, {});
        QVERIFY(player.waitForFinished(60000));
        QCOMPARE(player.exitStatus(), QProcess::NormalExit);
        QCOMPARE(player.exitCode(), 0);
        const QStringList messages = Messages();
        QVERIFY(!messages.isEmpty());
        // Further messages may follow; only the first is fixed.
        QVERIFY2(messages[0].startsWith("Warning!!!: It can't find any necessarity ffdshow codec"),
                 qPrintable(messages.join('\n')));
    }

  private:
    QString Path(const QString& name) const { return m_home->Path(name); }

    QProcessEnvironment Environment() const {
        return m_home->Environment(QStringLiteral(KORVO_TEST_REGISTRY),
                                   QStringLiteral(KORVO_GST_PLUGIN_DIR));
    }

    // The environment must be set before the launch to have an effect. A failed QVERIFY here
    // returns from this helper only: the test is marked failed, but its slot carries on.
    void Start(QProcess& process, const QString& program) const {
        process.setProcessEnvironment(Environment());
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(program, {});
        QVERIFY(process.waitForStarted(5000));
    }

    QStringList Messages() const { return m_home->Messages(); }

    std::unique_ptr<PlayerHome> m_home;
};

QTEST_GUILESS_MAIN(PlayerProcessTest)
#include "player_process_test.moc"
