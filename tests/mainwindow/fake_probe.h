// A stand-in for the start-up probe's graph that records what the window
// asks of it and answers as the test says.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "player/mainwindow/startup_probe.h"

struct ProbeLog {
    bool createSucceeds = true;
    bool renderSucceeds = true;
    int created = 0;
    std::vector<std::string> rendered;
    int destroyed = 0;
    int deleted = 0;
};

class FakeProbe : public ProbeGraph {
  public:
    explicit FakeProbe(std::shared_ptr<ProbeLog> log) : m_log(std::move(log)) {}
    ~FakeProbe() override { ++m_log->deleted; }
    bool CreateGraph(QWidget*) override {
        ++m_log->created;
        return m_log->createSucceeds;
    }
    bool RenderChannelFile(const std::string& path) override {
        m_log->rendered.push_back(path);
        return m_log->renderSucceeds;
    }
    bool DestroyGraph() override {
        ++m_log->destroyed;
        return true;
    }

  private:
    std::shared_ptr<ProbeLog> m_log;
};

inline ProbeGraphFactory FakeProbeFactory(std::shared_ptr<ProbeLog> log) {
    return [log] { return std::make_unique<FakeProbe>(log); };
}
