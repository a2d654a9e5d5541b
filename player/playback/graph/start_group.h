// The graphs of one open recording that are asked to run together: each
// waits until its first picture or sound is ready, then all start on one
// base time of one clock, so frames with the same time stamp show at the
// same moment in every channel. Owned by whoever owns the graphs (the open
// recording); UI thread only.
#pragma once

#include <gst/gst.h>

#include <QElapsedTimer>
#include <QObject>
#include <vector>

namespace korvo::playback {

class PipelineTransport;

class StartGroup : public QObject {
  public:
    explicit StartGroup(QObject* parent = nullptr);
    ~StartGroup() override;

    void Request(PipelineTransport* transport);
    void Withdraw(PipelineTransport* transport);

  private:
    void Schedule(int delayMs);
    void Commit();

    std::vector<PipelineTransport*> mPending;
    bool mScheduled = false;
    QElapsedTimer mWaiting;
};

}  // namespace korvo::playback
