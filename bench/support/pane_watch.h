// One pane of the player's window seen from a benchmark: the pane's video
// window and its graph's renderer. Every paint of the video window is
// checked against the frame the renderer holds then; the renderer takes a
// frame as its last sample just before it hands the frame to the video
// window, so the two differ only for that moment. Lives on the GUI thread.
#pragma once

#include <gst/gst.h>

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

namespace korvo::bench {

class PaneWatch : public QObject {
  public:
    // Takes over the caller's reference to `renderer`.
    PaneWatch(QWidget* video, GstElement* renderer);
    ~PaneWatch() override;

    GstElement* Renderer() const { return mRenderer; }
    QWidget* Video() const { return mVideo; }

    // The next paint of a frame that `wanted` accepts sets Seen().
    void Expect(std::function<bool(gint64)> wanted);
    bool Seen() const { return mSeen; }

    // Distinct frames painted with time stamps in (after, upTo].
    int PaintedBetween(gint64 after, gint64 upTo) const;

  protected:
    bool eventFilter(QObject*, QEvent* event) override;

  private:
    QPointer<QWidget> mVideo;
    GstElement* mRenderer;
    std::function<bool(gint64)> mWanted;
    bool mSeen = false;
    std::vector<gint64> mPainted;  // time stamps of the paints, repeats folded
};

}  // namespace korvo::bench
