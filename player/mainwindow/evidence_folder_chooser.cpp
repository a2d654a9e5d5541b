/*
 * Keeps one process-wide chooser, at first the real folder dialog, which callers fetch and then
 * invoke; a cancelled dialog's null string becomes "".
 */
#include "player/mainwindow/evidence_folder_chooser.h"

#include <QFileDialog>

namespace korvo::mainwindow {
namespace {

EvidenceFolderChooser& Installed() {
    static EvidenceFolderChooser chooser = ChooseEvidenceFolder;
    return chooser;
}

}  // namespace

std::string ChooseEvidenceFolder(QWidget* parent) {
    return QFileDialog::getExistingDirectory(parent, QStringLiteral("Export evidence into"))
        .toStdString();
}

EvidenceFolderChooser SetEvidenceFolderChooser(EvidenceFolderChooser chooser) {
    EvidenceFolderChooser previous = Installed();
    // Falling back here keeps the stored function callable: invoking an empty std::function throws
    // std::bad_function_call.
    Installed() = chooser ? std::move(chooser) : EvidenceFolderChooser(ChooseEvidenceFolder);
    return previous;
}

const EvidenceFolderChooser& CurrentEvidenceFolderChooser() {
    return Installed();
}

}  // namespace korvo::mainwindow
