// The save dialog of the AVI export, behind a seam so that window tests can
// answer it. Only the folder of the chosen path is used: each channel's
// file is named by its start time and channel inside it.
#pragma once

#include <functional>
#include <string>

class QWidget;

namespace korvo::mainwindow {

// The chosen path; empty when the user cancelled. `proposedName` is the
// file name the dialog offers.
using AviTargetChooser =
    std::function<std::string(QWidget* parent, const std::string& proposedName)>;

// Shows the dialog: AVI files, the extension "avi" added, an existing
// folder.
std::string ChooseAviTarget(QWidget* parent, const std::string& proposedName);

// Replaces the dialog (an empty chooser restores it); returns the previous.
AviTargetChooser SetAviTargetChooser(AviTargetChooser chooser);
// The chooser in use.
const AviTargetChooser& CurrentAviTargetChooser();

}  // namespace korvo::mainwindow
