#include "player/mainwindow/startup_probe.h"
#include "player/playback/graph/cdx_graph.h"

namespace {

class ChannelGraphProbe : public ProbeGraph {
  public:
    bool CreateGraph(QWidget* owner) override { return m_graph.CreateGraph(owner); }
    bool RenderChannelFile(const std::string& path) override {
        return m_graph.RenderChannelFile(path);
    }
    bool DestroyGraph() override { return m_graph.DestroyGraph(); }

  private:
    CDXGraph m_graph;
};

}  // namespace

std::unique_ptr<ProbeGraph> MakeChannelGraphProbe() {
    return std::make_unique<ChannelGraphProbe>();
}
