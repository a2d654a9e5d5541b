// The File menu's commands given from a benchmark, as a click on the item
// gives them.
#pragma once

#include <QMenu>

namespace korvo::bench {

// Triggers the enabled item of `command` in the "File" pop-up of the
// window's menu (CKorvoMediaPlayerDlg::Menu()); false when there is none.
bool TriggerFileCommand(const QMenu* menu, int command);

}  // namespace korvo::bench
