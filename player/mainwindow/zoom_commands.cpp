// `0` gives the picture under the mouse its whole view back; with the mouse
// over no picture, every pane's.
#include <QApplication>
#include <QCursor>

#include "player/mainwindow/control_ids.h"
#include "player/mainwindow/korvo_media_player_dlg.h"
#include "player/playback/video/video_window.h"

using namespace korvo::mainwindow;
using korvo::playback::VideoWindow;

void CKorvoMediaPlayerDlg::ResetZoomUnderCursor() {
    for (QWidget* w = QApplication::widgetAt(QCursor::pos()); w != nullptr; w = w->parentWidget()) {
        if (auto* picture = dynamic_cast<VideoWindow*>(w)) return picture->ResetZoom();
        if (w == this) break;
    }
    for (int pane = kIdcFirstQuadPane; pane <= kIdcSinglePane; ++pane) {
        if (QWidget* item = GetDlgItem(pane)) {
            for (QWidget* child : item->findChildren<QWidget*>()) {
                if (auto* picture = dynamic_cast<VideoWindow*>(child)) picture->ResetZoom();
            }
        }
    }
}
