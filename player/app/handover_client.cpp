#include "player/app/handover_client.h"

#include <QLocalSocket>

#include "player/app/handover_protocol.h"

namespace korvo::app {
namespace {

constexpr int kStepMs = 2000;

}  // namespace

bool HandOverFiles(const QString& socketPath, const QStringList& paths) {
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(kStepMs)) return false;
    socket.write(EncodeHandover(paths));
    if (!socket.waitForBytesWritten(kStepMs)) return false;
    // The running copy answers as soon as it has the files; it may be busy
    // opening a recording before it reads them, so the wait is generous.
    while (socket.bytesAvailable() == 0) {
        if (!socket.waitForReadyRead(5 * kStepMs)) return false;
    }
    char answer = 0;
    return socket.read(&answer, 1) == 1 && answer == kHandoverAccepted;
}

}  // namespace korvo::app
