// The file-open dialog of the Load commands, behind a seam so that window
// tests can answer it.
#pragma once

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace korvo::mainwindow {

// The chosen files in the dialog's order; empty when the user cancelled.
using FileChooser = std::function<std::vector<std::string>(QWidget* parent)>;

// Shows the dialog: recordings only, several files, existing files.
std::vector<std::string> ChooseRecordings(QWidget* parent);

// Replaces the dialog (an empty chooser restores it); returns the previous.
FileChooser SetFileChooser(FileChooser chooser);
// The chooser in use.
const FileChooser& CurrentFileChooser();

}  // namespace korvo::mainwindow
