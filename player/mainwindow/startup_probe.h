// Start-up renders the recording that ships beside the program once, to
// prove that the decoder chain works before the user loads anything. The
// graph behind the probe is reached through this seam, so tests can stand
// in for real playback.
#pragma once

#include <functional>
#include <memory>
#include <string>

class QWidget;

class ProbeGraph {
  public:
    virtual ~ProbeGraph() = default;
    virtual bool CreateGraph(QWidget* owner) = 0;
    virtual bool RenderChannelFile(const std::string& path) = 0;
    virtual bool DestroyGraph() = 0;
};

using ProbeGraphFactory = std::function<std::unique_ptr<ProbeGraph>()>;

// A probe over a real channel graph.
std::unique_ptr<ProbeGraph> MakeChannelGraphProbe();
