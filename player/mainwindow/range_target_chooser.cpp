/*
 * Keeps one replaceable chooser for the whole process, which starts as the file dialog and hands
 * back a path and a format.
 */
#include "player/mainwindow/range_target_chooser.h"

#include <QFileDialog>

namespace korvo::mainwindow {
namespace {

const QString kAviFilter = QStringLiteral("Avi File (*.avi)");
const QString kChannelFilter = QStringLiteral("KVX File (*.kvx)");

RangeTargetChooser& Installed() {
    static RangeTargetChooser chooser = ChooseRangeTarget;
    return chooser;
}

}  // namespace

RangeTarget ChooseRangeTarget(QWidget* parent, const std::string& proposedName) {
    QFileDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Export range"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({kAviFilter, kChannelFilter});
    dialog.setDefaultSuffix(QStringLiteral("avi"));
    // The suffix has to follow the filter, or a name typed without an extension would still get
    // avi after a switch to the channel format.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& f) {
        dialog.setDefaultSuffix(f == kChannelFilter ? QStringLiteral("kvx") : QStringLiteral("avi"));
    });
    dialog.selectFile(QString::fromStdString(proposedName));
    // The typed name is never written to, so there is nothing to confirm.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    // The default target has an empty path, which callers read as a cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    RangeTarget target;
    target.path = dialog.selectedFiles().first().toStdString();
    target.format =
        dialog.selectedNameFilter() == kChannelFilter ? RangeFormat::ChannelFile : RangeFormat::Avi;
    return target;
}

RangeTargetChooser SetRangeTargetChooser(RangeTargetChooser chooser) {
    RangeTargetChooser previous = Installed();
    // Calling an empty std::function throws, so the dialog takes its place and the installed
    // chooser can always be called.
    Installed() = chooser ? std::move(chooser) : RangeTargetChooser(ChooseRangeTarget);
    return previous;
}

// The reference is to the live slot, so a later SetRangeTargetChooser changes what it refers to.
const RangeTargetChooser& CurrentRangeTargetChooser() {
    return Installed();
}

}  // namespace korvo::mainwindow
