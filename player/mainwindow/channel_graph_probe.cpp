/*
 * Wraps a CDXGraph as a ProbeGraph, so that code holding only that interface can create a graph,
 * render a channel file and destroy the graph again.
 */
#include "player/mainwindow/startup_probe.h"
#include "player/playback/graph/cdx_graph.h"
#include "player/playback/graph/start_group.h"

namespace {

class ChannelGraphProbe : public ProbeGraph {
  public:
    ChannelGraphProbe() { m_graph.SetStartGroup(&m_starts); }
    bool CreateGraph(QWidget* owner) override { return m_graph.CreateGraph(owner); }
    bool RenderChannelFile(const std::string& path) override {
        return m_graph.RenderChannelFile(path);
    }
    bool DestroyGraph() override { return m_graph.DestroyGraph(); }

  private:
    // Every graph needs one to be created; the probe never starts.
    korvo::playback::StartGroup m_starts;
    // Declared after m_starts, whose address it is given, so that it is destroyed first.
    CDXGraph m_graph;
};

}  // namespace

std::unique_ptr<ProbeGraph> MakeChannelGraphProbe() {
    return std::make_unique<ChannelGraphProbe>();
}
