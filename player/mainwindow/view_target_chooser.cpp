/*
 * Holds one process-wide chooser that answers "where should the exported view go", starting out as
 * the real save dialog. Callers ask the current chooser, and a replacement takes effect for later
 * calls.
 */
#include "player/mainwindow/view_target_chooser.h"

#include <QFileDialog>

namespace korvo::mainwindow {
namespace {

ViewTargetChooser& Installed() {
    // Built on the first call, so it is ready whatever the static initialisation order.
    static ViewTargetChooser chooser = ChooseViewTarget;
    return chooser;
}

}  // namespace

std::string ChooseViewTarget(QWidget* parent, const std::string& proposedPath) {
    QFileDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Export view"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("MP4 File (*.mp4)"));
    dialog.setDefaultSuffix(QStringLiteral("mp4"));
    dialog.selectFile(QString::fromStdString(proposedPath));
    // An empty string stands for a cancelled dialog.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first().toStdString();
}

ViewTargetChooser SetViewTargetChooser(ViewTargetChooser chooser) {
    // Copied before the next line overwrites the slot, because Installed returns a reference.
    ViewTargetChooser previous = Installed();
    Installed() = chooser ? std::move(chooser) : ViewTargetChooser(ChooseViewTarget);
    return previous;
}

const ViewTargetChooser& CurrentViewTargetChooser() {
    return Installed();
}

}  // namespace korvo::mainwindow
