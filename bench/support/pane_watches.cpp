/*
 * Pairs panes with graphs: for each channel in view it looks for the video window among the pane's
 * child widgets and for the renderer by name in the graph's bin, then ties the two together in a
 * watch. An index into the resulting list is not a channel number once a channel has been skipped.
 */
#include "bench/support/pane_watches.h"

#include <gst/gst.h>

#include <QWidget>

#include "player/mainwindow/control_ids.h"
#include "player/mainwindow/korvo_media_player_dlg.h"
#include "player/playback/graph/cdx_graph.h"
#include "player/playback/graph/graph_render.h"
#include "player/playback/video/video_window.h"

namespace korvo::bench {
namespace {

// The video window in `pane` (the last, should there be more); null when
// the pane holds none.
QWidget* VideoWindowIn(const QWidget& pane) {
    QWidget* video = nullptr;
    // The search goes down through all levels, so the video window need not be a direct child.
    for (QWidget* child : pane.findChildren<QWidget*>())
        if (dynamic_cast<korvo::playback::VideoWindow*>(child) != nullptr) video = child;
    return video;
}

}  // namespace

PaneWatches WatchPanes(CKorvoMediaPlayerDlg& dlg) {
    PaneWatches watches;
    for (int channel = 0; channel < 4; ++channel) {
        if (!dlg.Session().Shown().InView(channel)) continue;
        auto* graph = dynamic_cast<CDXGraph*>(dlg.Session().Shown().GraphOf(channel));
        QWidget* pane = dlg.GetDlgItem(korvo::mainwindow::kIdcFirstQuadPane + channel);
        if (graph == nullptr || graph->mGraph == nullptr || pane == nullptr) continue;
        QWidget* video = VideoWindowIn(*pane);
        GstElement* renderer =
            gst_bin_get_by_name(GST_BIN(graph->mGraph), korvo::playback::kVideoRenderName);
        // The lookup by name returned a new reference: the watch takes it over, or it is released
        // below.
        if (video != nullptr && renderer != nullptr)
            watches.push_back(std::make_unique<PaneWatch>(video, renderer));
        else if (renderer != nullptr)
            gst_object_unref(renderer);
    }
    return watches;
}

}  // namespace korvo::bench
