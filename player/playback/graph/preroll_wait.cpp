#include "player/playback/graph/preroll_wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace korvo::playback {
namespace {

// Short enough that the window keeps up with its repaints.
constexpr GstClockTime kStep = 10 * GST_MSECOND;

bool OnApplicationThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

}  // namespace

GstStateChangeReturn AwaitPreroll(GstElement* pipeline, GstClockTime timeout) {
    if (!OnApplicationThread()) return gst_element_get_state(pipeline, nullptr, nullptr, timeout);
    QElapsedTimer waited;
    waited.start();
    GstStateChangeReturn result = GST_STATE_CHANGE_ASYNC;
    // Events are handled at least once, so a quick preroll behaves like a
    // slow one towards whatever those events run.
    do {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        result = gst_element_get_state(pipeline, nullptr, nullptr, kStep);
    } while (result == GST_STATE_CHANGE_ASYNC &&
             static_cast<GstClockTime>(waited.nsecsElapsed()) < timeout);
    return result;
}

}  // namespace korvo::playback
