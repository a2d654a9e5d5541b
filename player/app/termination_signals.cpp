#include "player/app/termination_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>
#include <atomic>
#include <csignal>

namespace korvo::app {
namespace {

// More than any chain of boxes over boxes the program opens; a widget that
// stays open however it is asked ends the walk.
constexpr int kMaxOpenWidgets = 32;

// The handler only does what is safe in a signal handler: it sets the
// flags, ends the process or writes to the pipe, which the UI thread reads.
int g_pipe[2] = {-1, -1};
std::atomic<bool> g_requested{false};
std::atomic<bool> g_atOnce{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler uses them");
QPointer<QWidget> g_window;

void OnSignal(int) {
    g_requested.store(true);
    if (g_atOnce.load()) ::_exit(0);
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
}

// Pop-up menus first, then modal boxes and dialogs, top one first. A box is
// closed as by its close button (the button that starts nothing answers);
// a dialog that refuses is rejected, and hidden if it still stays.
void CloseOpenWidgets(const QWidget* window) {
    for (int n = 0; n < kMaxOpenWidgets; ++n) {
        QPointer<QWidget> open = QApplication::activePopupWidget();
        if (!open) open = QApplication::activeModalWidget();
        if (!open || open == window) return;
        open->close();
        if (auto* dialog = qobject_cast<QDialog*>(open.data()); dialog && dialog->isVisible())
            dialog->reject();
        if (open && open->isVisible()) open->hide();
        if (open && open->isVisible()) return;
    }
}

// The code that showed a box goes on once the box is closed; the window
// closes after that, from the event loop, as after a click on its close
// box.
void OnWakeUp() {
    char bytes[16];
    while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
    }
    CloseOpenWidgets(g_window);
    if (!g_window || !g_window->isVisible()) return;
    QMetaObject::invokeMethod(
        g_window.data(),
        [] {
            if (g_window && g_window->isVisible()) g_window->close();
        },
        Qt::QueuedConnection);
}

}  // namespace

void CatchTerminationSignals() {
    if (g_pipe[0] >= 0) return;
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, &OnWakeUp);
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

bool TerminationRequested() {
    return g_requested.load();
}

void EndAtOnceOnTerminationSignals(bool atOnce) {
    g_atOnce.store(atOnce);
}

void CloseOnTerminationSignals(QWidget* window) {
    g_window = window;
}

}  // namespace korvo::app
