/*
 * Records which frames a video window paints: an event filter reads the renderer's held time stamp
 * at each paint, adds it to a list and tests it against the caller's condition.
 */
#include "bench/support/pane_watch.h"

#include <QEvent>
#include <algorithm>

#include "bench/support/renderer_stats.h"

namespace korvo::bench {

PaneWatch::PaneWatch(QWidget* video, GstElement* renderer) : mVideo(video), mRenderer(renderer) {
    mVideo->installEventFilter(this);
}

PaneWatch::~PaneWatch() {
    // The QPointer is null when the widget was destroyed first.
    if (mVideo != nullptr) mVideo->removeEventFilter(this);
    gst_object_unref(mRenderer);
}

void PaneWatch::Expect(std::function<bool(gint64)> wanted) {
    mWanted = std::move(wanted);
    mSeen = false;
}

int PaneWatch::PaintedBetween(gint64 after, gint64 upTo) const {
    return static_cast<int>(std::count_if(mPainted.begin(), mPainted.end(),
                                          [&](gint64 t) { return t > after && t <= upTo; }));
}

bool PaneWatch::eventFilter(QObject*, QEvent* event) {
    if (event->type() != QEvent::Paint) return false;
    const gint64 pts = ShownFrameTime(mRenderer);
    if (pts < 0) return false;
    // Only neighbouring repeats fold: paints at 0, 0, 40, 0 are stored as 0, 40, 0.
    if (mPainted.empty() || mPainted.back() != pts) mPainted.push_back(pts);
    if (!mSeen && mWanted && mWanted(pts)) mSeen = true;
    // False passes the event on, so the widget still paints.
    return false;
}

}  // namespace korvo::bench
