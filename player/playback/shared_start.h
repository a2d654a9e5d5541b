// Collects the pipelines asked to run and starts them together, on the UI
// thread, once each one is prerolled.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <vector>

namespace korvo::playback {

class PipelineTransport;

class SharedStart : public QObject {
  public:
    static SharedStart& Instance();

    void Request(PipelineTransport* transport);
    void Withdraw(PipelineTransport* transport);

  private:
    SharedStart() = default;
    void Schedule(int delayMs);
    void Commit();

    std::vector<PipelineTransport*> mPending;
    bool mScheduled = false;
    QElapsedTimer mWaiting;
};

}  // namespace korvo::playback
