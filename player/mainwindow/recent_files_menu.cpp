/*
 * Rebuilds the menu from the list on each call, giving every item the command number that the
 * window's handlers act on.
 */
#include "player/mainwindow/recent_files_menu.h"

#include <QFileInfo>
#include <QMenu>

#include "player/mainwindow/file_menu.h"
#include "player/mainwindow/player_settings.h"

namespace korvo::mainwindow {

void FillRecentFilesMenu(QMenu* menu, const QStringList& recent) {
    menu->clear();
    for (int i = 0; i < recent.size() && i < kRecentFilesMax; ++i) {
        // "&&" shows one "&" of a file name instead of making a mnemonic.
        QString label = recent[i];
        // The replacement changes only the copy in `label`; the file check needs the real path.
        QAction* item = menu->addAction(label.replace(QLatin1Char('&'), QStringLiteral("&&")));
        // The third entry carries kCmdRecentFileFirst + 2; OnRecentFile subtracts the base to find
        // it again.
        item->setData(kCmdRecentFileFirst + i);
        item->setEnabled(QFileInfo(recent[i]).isFile());
    }
    menu->addSeparator();
    QAction* clear = menu->addAction(QStringLiteral("Clear"));
    clear->setData(kCmdClearRecentFiles);
    clear->setEnabled(!recent.isEmpty());
}

}  // namespace korvo::mainwindow
