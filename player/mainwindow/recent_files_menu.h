// File > "Recent Files": the recordings opened last, most recent first, and
// "Clear" after a separator. An entry whose file is gone is shown disabled.
#pragma once

#include <QStringList>

class QMenu;

namespace korvo::mainwindow {

// Replaces the items of `menu` with `recent` (command kCmdRecentFileFirst +
// position each) and "Clear" (kCmdClearRecentFiles), disabled when the list
// is empty.
void FillRecentFilesMenu(QMenu* menu, const QStringList& recent);

}  // namespace korvo::mainwindow
