#include "player/playback/graph/preroll_wait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <utility>

namespace korvo::playback {
namespace {

bool OnApplicationThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

}  // namespace

void PrerollWait::Wake() {
    if (mLoop != nullptr) mLoop->quit();
}

GstStateChangeReturn PrerollWait::Await(GstElement* pipeline, GstClockTime timeout) {
    if (!OnApplicationThread()) return gst_element_get_state(pipeline, nullptr, nullptr, timeout);
    auto settled = [&](GstStateChangeReturn& result) {
        result = gst_element_get_state(pipeline, nullptr, nullptr, 0);
        return result != GST_STATE_CHANGE_ASYNC;
    };
    QEventLoop loop;
    bool expired = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        expired = true;
        loop.quit();
    });
    deadline.start(static_cast<int>(GST_TIME_AS_MSECONDS(timeout)));
    QEventLoop* outer = std::exchange(mLoop, &loop);
    // Events are handled at least once, so a quick preroll behaves like a
    // slow one towards whatever those events run.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    GstStateChangeReturn result = GST_STATE_CHANGE_ASYNC;
    // A wake that comes between the look and the loop is an event the loop
    // handles, so none is lost; one that ends nothing loops again.
    while (!settled(result) && !expired) loop.exec(QEventLoop::ExcludeUserInputEvents);
    mLoop = outer;
    return result;
}

}  // namespace korvo::playback
