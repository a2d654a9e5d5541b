/*
 * Talks to the player by running gdbus and reading what it prints. Single calls go through
 * RunToEnd, which polls with qWait instead of blocking, because the player answers from the event
 * loop of this same process. SignalMonitor keeps one gdbus running and gathers its output, so it
 * must be started before the action whose signal is awaited.
 */
#include "bus_client.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QtTest>
#include <cmath>

namespace korvo::test {
namespace {

const QString kName = QStringLiteral("org.mpris.MediaPlayer2.KorvoMediaPlayer");
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kRoot = QStringLiteral("org.mpris.MediaPlayer2");

QStringList CallArgs(const QString& method) {
    return {"call", "--session", "--dest", kName, "--object-path", kPath, "--method", method};
}

// "Player" gives org.mpris.MediaPlayer2.Player; an empty suffix gives the root interface itself.
QString Interface(const QString& suffix) {
    return suffix.isEmpty() ? kRoot : kRoot + "." + suffix;
}

}  // namespace

BusReply RunToEnd(const QString& program, const QStringList& args, int timeoutMs) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    BusReply reply;
    if (!process.waitForStarted(5000)) return reply;
    QElapsedTimer clock;
    clock.start();
    while (process.state() != QProcess::NotRunning && clock.elapsed() < timeoutMs) QTest::qWait(10);
    // A program that outlives the timeout is killed and reaped, and the reply stays not ok with
    // empty text, as when it never started.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
        return reply;
    }
    reply.out = QString::fromUtf8(process.readAll()).trimmed();
    // The exit code means nothing after a crash, so the exit status is checked as well.
    reply.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return reply;
}

BusReply CallPlayer(const QString& method, const QStringList& args) {
    return RunToEnd("gdbus", CallArgs(kRoot + "." + method) + args);
}

BusReply GetProperty(const QString& interfaceSuffix, const QString& name) {
    return RunToEnd("gdbus", CallArgs("org.freedesktop.DBus.Properties.Get") +
                                 QStringList{Interface(interfaceSuffix), name});
}

BusReply SetPlayerProperty(const QString& name, const QString& value) {
    return RunToEnd("gdbus", CallArgs("org.freedesktop.DBus.Properties.Set") +
                                 QStringList{Interface("Player"), name, value});
}

// In "(<int64 -1000000>,)" the 6 follows a letter and the 4 a digit, so neither can begin a match
// and -1000000 is found.
double NumberIn(const QString& reply) {
    // Not the digits of a type name such as int64.
    static const QRegularExpression number(QStringLiteral("(?<![\\w.])-?\\d+(\\.\\d+)?(e-?\\d+)?"));
    const QRegularExpressionMatch match = number.match(reply);
    return match.hasMatch() ? match.captured(0).toDouble() : NAN;
}

bool SignalMonitor::Start() {
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start("gdbus", {"monitor", "--session", "--dest", kName, "--object-path", kPath});
    if (!m_process.waitForStarted(5000)) return false;
    // gdbus prints this once it has found the name's owner; returning earlier could lose the first
    // signals.
    return WaitFor(QStringLiteral("is owned by"));
}

SignalMonitor::~SignalMonitor() {
    m_process.kill();
    m_process.waitForFinished(5000);
}

QString SignalMonitor::Seen() {
    // readAll empties the process buffer, so the text is added up here. WaitFor therefore also
    // finds text printed before it was called, or printed in pieces.
    m_seen += QString::fromUtf8(m_process.readAll());
    return m_seen;
}

bool SignalMonitor::WaitFor(const QString& text, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!Seen().contains(text)) {
        if (clock.elapsed() > timeoutMs) return false;
        QTest::qWait(10);
    }
    return true;
}

}  // namespace korvo::test
