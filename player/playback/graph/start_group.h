// The graphs of one open recording that are asked to run together: each
// waits until its first picture or sound is ready, then all start on one
// base time of one clock, so frames with the same time stamp show at the
// same moment in every channel. Owned by whoever owns the graphs (the open
// recording); UI thread only, with a running event loop.
//
// Nothing is polled: the start is looked at again when the handler that
// asked for it or withdrew a pipeline has returned (so that every graph it
// asked joins), and when a waiting pipeline's bus says its state change
// ended or failed (each transport passes that on through Check). A
// pipeline that does neither within 3 s no longer holds back the others.
#pragma once

#include <gst/gst.h>

#include <QObject>
#include <QTimer>
#include <vector>

namespace korvo::playback {

class PipelineTransport;

class StartGroup : public QObject {
  public:
    explicit StartGroup(QObject* parent = nullptr);
    ~StartGroup() override;

    // `transport` joins the next start.
    void Request(PipelineTransport* transport);
    void Withdraw(PipelineTransport* transport);
    // Starts the waiting pipelines if each one is ready.
    void Check();

  private:
    // Looks at the start once the handler running now has returned.
    void QueueCheck();
    void Start();

    std::vector<PipelineTransport*> mPending;
    // A look at the start is queued behind the handler that asked for it.
    bool mQueued = false;
    // The safety net: started by each request, it starts whatever waits.
    QTimer mDeadline;
};

}  // namespace korvo::playback
