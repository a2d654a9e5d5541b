#include "player/mainwindow/file_menu.h"

#include <QKeySequence>

namespace korvo::mainwindow {
namespace {

void AddCommand(QMenu* menu, const char* text, int id, const QKeySequence& shortcut) {
    QAction* action = menu->addAction(QString::fromLatin1(text));
    action->setData(id);
    action->setShortcut(shortcut);
}

// A sub-menu that holds only an empty, inert item until its entries are
// filled in.
void AddPlaceholderSubMenu(QMenu* menu, const char* title) {
    QMenu* sub = menu->addMenu(QString::fromLatin1(title));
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
    AddCommand(file, "Export evidence...", kCmdExportEvidence, QKeySequence());
    file->addSeparator();
    AddPlaceholderSubMenu(file, "File List");
    file->addSeparator();
    AddPlaceholderSubMenu(file, "Audio Device");
    file->addSeparator();
    AddCommand(file, "Exit", kCmdExit, QKeySequence(Qt::CTRL | Qt::Key_Q));
    return menu;
}

QMenu* GetSubMenu(const QMenu* menu, int position) {
    if (!menu) return nullptr;
    const QList<QAction*> actions = menu->actions();
    if (position < 0 || position >= actions.size()) return nullptr;
    return actions[position]->menu();
}

int CommandOf(const QAction* action) {
    return action && action->data().isValid() ? action->data().toInt() : 0;
}

}  // namespace korvo::mainwindow
