// The panes of the player's window watched from a benchmark: one PaneWatch
// for each shown channel of the open recording.
#pragma once

#include <memory>
#include <vector>

#include "bench/support/pane_watch.h"

class CKorvoMediaPlayerDlg;

namespace korvo::bench {

using PaneWatches = std::vector<std::unique_ptr<PaneWatch>>;

// A watch for each channel shown in `dlg` whose quad pane holds its video
// window and whose graph has its renderer; a channel without either is left
// out, so the list may be shorter than the channels shown.
PaneWatches WatchPanes(CKorvoMediaPlayerDlg& dlg);

}  // namespace korvo::bench
