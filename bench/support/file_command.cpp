/*
 * Searches the menu's first pop-up and triggers the first enabled match. Directly connected
 * handlers have run by the time it returns, so callers can look at their results.
 */
#include "bench/support/file_command.h"

#include <QAction>

#include "player/mainwindow/file_menu.h"

namespace korvo::bench {

bool TriggerFileCommand(const QMenu* menu, int command) {
    QMenu* file = korvo::mainwindow::GetSubMenu(menu, 0);
    if (file == nullptr) return false;
    for (QAction* item : file->actions()) {
        if (korvo::mainwindow::CommandOf(item) == command && item->isEnabled()) {
            item->trigger();
            return true;
        }
    }
    return false;
}

}  // namespace korvo::bench
