#include "player/app/handover_server.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>

#include "platform/folders.h"
#include "player/app/handover_protocol.h"

namespace korvo::app {
namespace {

// The socket's permissions already keep other users out; the peer's
// credentials are checked as well, since a runtime folder that falls back to
// the cache folder may be readable by others.
bool PeerIsThisUser(const QLocalSocket* peer) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    const int fd = static_cast<int>(peer->socketDescriptor());
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
           credentials.uid == ::getuid();
}

}  // namespace

QString HandoverSocketPath(const QString& name) {
    return QString::fromStdString(platform::RuntimeFolder()) + "/" + name + ".socket";
}

HandoverServer::HandoverServer(QObject* parent)
    : QObject(parent), m_server(new QLocalServer(this)) {
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &HandoverServer::OnNewConnection);
}

bool HandoverServer::Listen(const QString& path) {
    QLocalServer::removeServer(path);
    return m_server->listen(path);
}

void HandoverServer::OnNewConnection() {
    while (QLocalSocket* peer = m_server->nextPendingConnection()) {
        connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        if (!PeerIsThisUser(peer)) {
            peer->abort();
            continue;
        }
        connect(peer, &QLocalSocket::readyRead, this, [this, peer] { OnReadyRead(peer); });
        if (peer->bytesAvailable() > 0) OnReadyRead(peer);
    }
}

// The message stays in the socket's buffer until it is whole.
void HandoverServer::OnReadyRead(QLocalSocket* peer) {
    QStringList paths;
    switch (DecodeHandover(peer->peek(peer->bytesAvailable()), &paths)) {
        case HandoverParse::Incomplete:
            return;
        case HandoverParse::Refused:
            peer->abort();
            return;
        case HandoverParse::Complete:
            break;
    }
    peer->readAll();
    // The files are ours now: the sender may end before they are opened,
    // which can take a while.
    peer->write(&kHandoverAccepted, 1);
    peer->flush();
    peer->disconnectFromServer();
    emit filesArrived(paths);
}

}  // namespace korvo::app
