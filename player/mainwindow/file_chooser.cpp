/*
 * Asks the user for recordings through one process-wide, replaceable function. The stored function
 * starts as the real dialog, and callers fetch it and then invoke it.
 */
#include "player/mainwindow/file_chooser.h"

#include <QFileDialog>
#include <QFileInfo>

#include "player/mainwindow/player_settings.h"

namespace korvo::mainwindow {
namespace {

FileChooser& Installed() {
    static FileChooser chooser = ChooseRecordings;
    return chooser;
}

}  // namespace

std::vector<std::string> ChooseRecordings(QWidget* parent) {
    QFileDialog dialog(parent);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Names on Linux are case-sensitive; recorders write either case.
    dialog.setNameFilter(QStringLiteral("KVX File (*.kvx *.asf *.KVX *.ASF)"));
    dialog.setOption(QFileDialog::ReadOnly, false);
    // The settings are read afresh for each dialog, so a folder stored since the last one counts.
    // If it is empty or no longer a directory, the dialog keeps its default folder.
    const QString folder = ReadPlayerSettings(PlayerSettingsPath()).lastFolder;
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) dialog.setDirectory(folder);
    std::vector<std::string> paths;
    if (dialog.exec() != QDialog::Accepted) return paths;
    for (const QString& file : dialog.selectedFiles()) paths.push_back(file.toStdString());
    return paths;
}

FileChooser SetFileChooser(FileChooser chooser) {
    FileChooser previous = Installed();
    Installed() = chooser ? std::move(chooser) : FileChooser(ChooseRecordings);
    return previous;
}

// The reference is to the stored chooser itself, so a later SetFileChooser changes what it calls.
const FileChooser& CurrentFileChooser() {
    return Installed();
}

}  // namespace korvo::mainwindow
