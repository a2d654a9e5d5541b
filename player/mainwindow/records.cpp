/*
 * Takes a recording's graphs down, channels before sound, detaching each from its event window
 * before it is destroyed.
 */
#include "player/mainwindow/records.h"

#include "player/playback/cdx_graph.h"

namespace {

void TearDown(std::unique_ptr<CDXGraph>& graph) {
    if (!graph) return;
    graph->SetEventWindow(nullptr);
    graph->DestroyGraph();
    graph.reset();
}

}  // namespace

Recording::Recording() = default;

Recording::~Recording() {
    for (auto& graph : graphs) TearDown(graph);
    TearDown(audioGraph);
}
