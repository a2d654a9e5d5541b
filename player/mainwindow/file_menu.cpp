/*
 * Builds the window's command menu and reads it back. Building attaches a command number to each
 * command item as its data; CommandOf later recovers that number from a chosen item, and
 * GetSubMenu finds pop-ups by position, so the order in which items are added matters.
 */
#include "player/mainwindow/file_menu.h"

#include <QKeySequence>

namespace korvo::mainwindow {
namespace {

// Text after a tab in `text` is drawn in the shortcut column but binds no key. Items written that
// way pass an empty sequence, so only `shortcut` makes Qt react to a key.
void AddCommand(QMenu* menu, const char* text, int id, const QKeySequence& shortcut) {
    QAction* action = menu->addAction(QString::fromLatin1(text));
    action->setData(id);
    action->setShortcut(shortcut);
}

// The jumps between stretches of activity. Their keys are the window's
// own, as for the still pictures: the items only name them, and their
// tips say what they do.
void AddActivityCommands(QMenu* menu) {
    const struct {
        const char* text;
        int id;
        const char* tip;
    } items[] = {
        {"Next activity\tCtrl+Right", kCmdNextActivity,
         "Go to where activity next begins in a shown channel (blue on the activity strips)"},
        {"Previous activity\tCtrl+Left", kCmdPreviousActivity,
         "Go back to where activity began before now in a shown channel"},
    };
    // Qt menus do not show their items' tool tips unless this is switched on.
    menu->setToolTipsVisible(true);
    for (const auto& item : items) {
        AddCommand(menu, item.text, item.id, QKeySequence());
        // AddCommand returns nothing, so the item is picked up as the menu's last action; this
        // relies on it appending exactly one.
        menu->actions().last()->setToolTip(QString::fromLatin1(item.tip));
        menu->actions().last()->setStatusTip(QString::fromLatin1(item.tip));
    }
}

// A sub-menu that holds only an empty, inert item until its entries are
// filled in.
void AddPlaceholderSubMenu(QMenu* menu, const char* title) {
    QMenu* sub = menu->addMenu(QString::fromLatin1(title));
    // The item gets no data, so CommandOf gives 0 for it.
    sub->addAction(QString())->setEnabled(false);
}

}  // namespace

QMenu* LoadMenu132(QWidget* owner) {
    auto* menu = new QMenu(owner);
    QMenu* file = menu->addMenu(QStringLiteral("File"));
    AddCommand(file, "Load File..", kCmdLoadFile, QKeySequence::Open);
    AddCommand(file, "Close File", kCmdCloseFile, QKeySequence(Qt::CTRL | Qt::Key_W));
    AddCommand(file, "Close All File", kCmdCloseAllFiles,
               QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_W));
    file->addSeparator();
    AddCommand(file, "Save Picture (JPEG)\tS", kCmdSaveJpeg, QKeySequence());
    AddCommand(file, "Save Picture (BMP)\tShift+S", kCmdSaveBmp, QKeySequence());
    AddCommand(file, "Snapshot all channels", kCmdSnapshotAll, QKeySequence());
    AddCommand(file, "Export AVI...", kCmdExportAvi, QKeySequence(Qt::CTRL | Qt::Key_E));
    AddCommand(file, "Export range...", kCmdExportRange,
               QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    AddCommand(file, "Export view...", kCmdExportView, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_E));
    AddCommand(file, "Export evidence...", kCmdExportEvidence, QKeySequence());
    file->addSeparator();
    AddPlaceholderSubMenu(file, "File List");
    file->addSeparator();
    AddPlaceholderSubMenu(file, "Audio Device");
    file->addSeparator();
    // Filled each time it opens (recent_files_menu.cpp).
    AddPlaceholderSubMenu(file, kRecentFilesMenu);
    file->addSeparator();
    AddActivityCommands(file);
    file->addSeparator();
    AddCommand(file, "Exit", kCmdExit, QKeySequence(Qt::CTRL | Qt::Key_Q));
    return menu;
}

// Separators count as positions: in the File pop-up "File List" is at 12, "Audio Device" at 14 and
// the recent files at 16. Adding or moving an item above them shifts these numbers. An ordinary
// item or separator has no menu and also gives null.
QMenu* GetSubMenu(const QMenu* menu, int position) {
    if (!menu) return nullptr;
    const QList<QAction*> actions = menu->actions();
    if (position < 0 || position >= actions.size()) return nullptr;
    return actions[position]->menu();
}

int CommandOf(const QAction* action) {
    // Data that was never set is an invalid QVariant, which marks an item as no command.
    return action && action->data().isValid() ? action->data().toInt() : 0;
}

}  // namespace korvo::mainwindow
