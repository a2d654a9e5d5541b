// The real program on a private session bus: Quit over the bus ends it
// through the window's Exit (the split folder goes), a second copy hands
// its file over without taking the bus name, and with no bus the program
// starts and plays as before.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <memory>

#include "bus_client.h"
#include "tests/support/lock_holder.h"
#include "tests/support/player_home.h"
#include "tests/support/thread_names.h"

namespace {

using korvo::test::PlayerHome;
using korvo::test::ThreadNames;

const QString kPlayer = QStringLiteral(KORVO_PLAYER);
const QString kRecordings = QStringLiteral(KORVO_WINDOW_RECORDINGS);
const QString kName = QStringLiteral("org.mpris.MediaPlayer2.KorvoMediaPlayer");
constexpr int kReachMs = 60000;
constexpr int kEndBoundMs = 10000;

// The process that owns the player's name on the session bus; 0 for none.
qint64 NameOwnerPid() {
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    if (bus == nullptr || !bus->isServiceRegistered(kName)) return 0;
    return bus->servicePid(kName).value();
}

}  // namespace

class MprisProcessTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        QVERIFY(m_gstRegistry.isValid());
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run inside dbus-run-session");
    }

    void init() {
        m_home = std::make_unique<PlayerHome>();
        QVERIFY(m_home->valid());
    }

    void cleanup() { m_home.reset(); }

    void quitEndsTheProgramWithoutItsSplitFolder() {
        QProcess player;
        Start(player, {Recording("quad.kvx")});
        QTRY_COMPARE_WITH_TIMEOUT(NameOwnerPid(), player.processId(), kReachMs);
        QTRY_VERIFY_WITH_TIMEOUT(!ThreadNames(player.processId()).filter(":src").isEmpty(),
                                 kReachMs);
        QVERIFY(!SplitFolders().isEmpty());

        QVERIFY(korvo::test::RunToEnd(
                    "gdbus", {"call", "--session", "--dest", kName, "--object-path",
                              "/org/mpris/MediaPlayer2", "--method", "org.mpris.MediaPlayer2.Quit"})
                    .ok);
        // The program may be gone before the wait begins (the call's answer
        // comes before its Exit); a wait on a process already ended is false.
        const bool ended =
            player.state() == QProcess::NotRunning || player.waitForFinished(kEndBoundMs);
        if (!ended) player.kill();
        QVERIFY2(ended, "still running after Quit");
        QCOMPARE(player.exitCode(), 0);
        QVERIFY2(SplitFolders().isEmpty(), qPrintable(SplitFolders().join('\n')));
        QCOMPARE(NameOwnerPid(), 0);
    }

    // The second copy hands its file to the first and ends; the name stays
    // with the first.
    void secondCopyDoesNotRegister() {
        QProcess first;
        Start(first, {Recording("quad.kvx")});
        QTRY_COMPARE_WITH_TIMEOUT(NameOwnerPid(), first.processId(), kReachMs);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_home->Path("run/RU vadoro.socket")), kReachMs);
        QProcess second;
        Start(second, {Recording("mask0101.kvx")});
        QVERIFY(second.waitForFinished(kReachMs));
        QCOMPARE(second.exitCode(), 0);
        // The file arrived: the first copy plays it now.
        QTRY_VERIFY_WITH_TIMEOUT(
            korvo::test::GetProperty("Player", "Metadata").out.contains("'mask0101.kvx'"),
            kReachMs);
        QCOMPARE(NameOwnerPid(), first.processId());
        End(first);
    }

    // With the bus address pointing nowhere the program starts, opens and
    // plays, and says nothing of the bus.
    void withoutABusThePlayerPlays() {
        QProcess player;
        QProcessEnvironment env = Environment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + m_home->Path("no-bus"));
        player.setProcessEnvironment(env);
        player.setProcessChannelMode(QProcess::SeparateChannels);
        player.start(kPlayer, {Recording("quad.kvx")});
        QVERIFY(player.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(!ThreadNames(player.processId()).filter(":src").isEmpty(),
                                 kReachMs);
        QVERIFY(!SplitFolders().isEmpty());
        QCOMPARE(NameOwnerPid(), 0);
        End(player);
        const QString said = QString::fromUtf8(player.readAllStandardError());
        QVERIFY2(!said.contains("bus", Qt::CaseInsensitive) && !said.contains("D-Bus"),
                 qPrintable(said));
    }

  private:
    static QString Recording(const QString& name) { return kRecordings + "/" + name; }

    QProcessEnvironment Environment() const {
        QProcessEnvironment env = m_home->Environment(QStringLiteral(KORVO_TEST_REGISTRY),
                                                      QStringLiteral(KORVO_GST_PLUGIN_DIR));
        env.insert("GST_REGISTRY_1_0", m_gstRegistry.filePath("registry.bin"));
        env.insert("KORVO_AUDIO_SINK", "fakeaudiosink");
        return env;
    }

    void Start(QProcess& process, const QStringList& args) {
        process.setProcessEnvironment(Environment());
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(kPlayer, args);
        QVERIFY(process.waitForStarted(5000));
    }

    static void End(QProcess& process) {
        ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
        if (!process.waitForFinished(kEndBoundMs)) process.kill();
    }

    // The split folders in the temporary root.
    QStringList SplitFolders() const {
        return QDir(m_home->Path("cache/RUvadoro")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }

    QTemporaryDir m_gstRegistry;
    std::unique_ptr<PlayerHome> m_home;
};

QTEST_GUILESS_MAIN(MprisProcessTest)
#include "mpris_process_test.moc"
