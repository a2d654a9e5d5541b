/*
 * Keeps one chooser function for the whole program, the save dialog until another is set; callers
 * fetch it and call it, and an empty string back means that nothing was chosen.
 */
#include "player/mainwindow/avi_target_chooser.h"

#include <QFileDialog>

namespace korvo::mainwindow {
namespace {

AviTargetChooser& Installed() {
    static AviTargetChooser chooser = ChooseAviTarget;
    return chooser;
}

}  // namespace

std::string ChooseAviTarget(QWidget* parent, const std::string& proposedName) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("Avi File (*.avi)"));
    dialog.setDefaultSuffix(QStringLiteral("avi"));
    dialog.selectFile(QString::fromStdString(proposedName));
    // The typed name is never written to, so there is nothing to confirm.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first().toStdString();
}

AviTargetChooser SetAviTargetChooser(AviTargetChooser chooser) {
    // A copy, not a reference: the next line overwrites the object Installed() refers to, and the
    // caller is to get the chooser from before.
    AviTargetChooser previous = Installed();
    Installed() = chooser ? std::move(chooser) : AviTargetChooser(ChooseAviTarget);
    return previous;
}

const AviTargetChooser& CurrentAviTargetChooser() {
    return Installed();
}

}  // namespace korvo::mainwindow
