// The running copy's end of the hand-over: a local socket that only the
// same user can use, and that takes file paths, never commands.
#pragma once

#include <QObject>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

namespace korvo::app {

class HandoverServer : public QObject {
    Q_OBJECT

  public:
    explicit HandoverServer(QObject* parent = nullptr);

    // Listens at `path`. Only the holder of the instance lock calls this, so
    // a socket file left there by a copy that crashed can be replaced.
    bool Listen(const QString& path);

  signals:
    void filesArrived(const QStringList& paths);

  private:
    void OnNewConnection();
    void OnReadyRead(QLocalSocket* peer);

    QLocalServer* m_server;
};

// The socket of the guard `name` in the runtime folder.
QString HandoverSocketPath(const QString& name);

}  // namespace korvo::app
