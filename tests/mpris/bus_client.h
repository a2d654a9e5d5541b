// A D-Bus client outside the test's process: gdbus, run as a child while
// the test's event loop goes on (the player in the test answers on it).
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace korvo::test {

struct BusReply {
    bool ok = false;  // gdbus ended with status 0
    QString out;      // what it printed (the reply, or the error)
};

// A method of the player: `method` is "Player.Play", "Player.Seek" or the
// root's "Raise", with gdbus's text for the arguments.
BusReply CallPlayer(const QString& method, const QStringList& args = {});

// A property of "Player" or "" (the root interface), as gdbus prints it.
BusReply GetProperty(const QString& interfaceSuffix, const QString& name);

// Sets a property of the player interface; `value` in GVariant text.
BusReply SetPlayerProperty(const QString& name, const QString& value);

// The first number in a gdbus reply ("(<int64 1000000>,)" gives 1000000);
// NaN when none.
double NumberIn(const QString& reply);

// Signals from the player, as `gdbus monitor` prints them.
class SignalMonitor {
  public:
    // Starts the monitor and waits until it watches the player's name.
    bool Start();
    ~SignalMonitor();
    // Everything printed so far.
    QString Seen();
    // Waits (running the event loop) until `text` was printed.
    bool WaitFor(const QString& text, int timeoutMs = 10000);

  private:
    QProcess m_process;
    QString m_seen;
};

// Runs `program` with `args` to its end while the event loop goes on.
BusReply RunToEnd(const QString& program, const QStringList& args, int timeoutMs = 30000);

}  // namespace korvo::test
