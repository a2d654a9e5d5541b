/*
 * Settles at start-up whether this process runs the window, and brings later files into it. The
 * sending side alternates between trying the lock and offering its files at the running copy's
 * socket. On the receiving side an event filter creates the server at the window's first show, and
 * the server's signal leads to DeliverFiles. Both sides derive the socket path from the guard
 * name, so they must use the same one.
 */
#include "player/app/instance_handover.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QThread>
#include <cstdio>

#include "player/app/handover_client.h"
#include "player/app/handover_server.h"
#include "player/app/single_instance.h"
#include "player/mainwindow/korvo_media_player_dlg.h"
#include "player/mainwindow/window_messages.h"

namespace korvo::app {
namespace {

// A running copy listens only once its window shows, which the start-up
// probe can delay; a copy that is ending lets go of the lock soon.
constexpr qint64 kPatienceMs = 30000;
constexpr unsigned long kRetryMs = 200;
constexpr int kFileListId = 1037;

QString SocketFor(const std::string& guardName) {
    return HandoverSocketPath(QString::fromStdString(guardName));
}

// Starts listening at the window's first show, once its controls are up.
class ListenOnShow : public QObject {
  public:
    ListenOnShow(CKorvoMediaPlayerDlg* dlg, QString socket)
        : QObject(dlg), m_dlg(dlg), m_socket(std::move(socket)) {}

    bool eventFilter(QObject*, QEvent* event) override {
        // m_server stays set even when listening fails, so a later show does not try again.
        // Returning false lets the window handle its own event.
        if (event->type() != QEvent::Show || m_server != nullptr) return false;
        m_server = new HandoverServer(this);
        QObject::connect(m_server, &HandoverServer::filesArrived, this,
                         [this](const QStringList& paths) { DeliverFiles(m_dlg, paths); });
        if (!m_server->Listen(m_socket)) {
            std::fprintf(stderr, "KorvoMediaPlayer: cannot listen at %s\n", qPrintable(m_socket));
        }
        return false;
    }

  private:
    CKorvoMediaPlayerDlg* m_dlg;
    QString m_socket;
    HandoverServer* m_server = nullptr;
};

}  // namespace

bool BecomeFirstCopy(const std::string& guardName, const QStringList& files) {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        // An unusable lock file also counts as being first. Trying the lock anew in each round
        // lets this copy take over when the holder ends meanwhile.
        if (AcquireInstanceLock(InstanceLockFolder(), guardName) != InstanceGuard::AlreadyRunning)
            return true;
        if (files.isEmpty()) return false;  // silently: the running copy is left alone
        if (HandOverFiles(SocketFor(guardName), files)) return false;
        if (waited.elapsed() > kPatienceMs) {
            std::fprintf(stderr, "KorvoMediaPlayer: the running copy did not take the files\n");
            return false;
        }
        QThread::msleep(kRetryMs);
    }
}

// Call before the window first shows, as that event starts the server. The window owns the filter.
void ReceiveFilesWhenShown(CKorvoMediaPlayerDlg* dlg, const std::string& guardName) {
    dlg->installEventFilter(new ListenOnShow(dlg, SocketFor(guardName)));
}

void DeliverFiles(CKorvoMediaPlayerDlg* dlg, const QStringList& paths) {
    using namespace korvo::mainwindow;
    const auto* list = qobject_cast<QComboBox*>(dlg->GetDlgItem(kFileListId));
    // Counted before the appends: with 3 entries listed, the first new one gets index 3. sendEvent
    // returns after handling, so the entries are in before OpenWhenIdle runs.
    const long first = list != nullptr ? list->count() : 0;
    for (const QString& path : paths) {
        AppendFileMessage append(path.toStdString());
        QCoreApplication::sendEvent(dlg, &append);
    }
    dlg->OpenWhenIdle(first);
    dlg->raise();
    dlg->activateWindow();
}

}  // namespace korvo::app
