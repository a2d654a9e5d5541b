// The folder dialog of "Export evidence", behind a seam so that window
// tests can answer it. The package goes into a new folder inside the one
// chosen.
#pragma once

#include <functional>
#include <string>

class QWidget;

namespace korvo::mainwindow {

// The chosen folder; "" when the user cancelled.
using EvidenceFolderChooser = std::function<std::string(QWidget* parent)>;

std::string ChooseEvidenceFolder(QWidget* parent);

// Replaces the dialog (an empty chooser restores it); returns the previous.
EvidenceFolderChooser SetEvidenceFolderChooser(EvidenceFolderChooser chooser);
const EvidenceFolderChooser& CurrentEvidenceFolderChooser();

}  // namespace korvo::mainwindow
