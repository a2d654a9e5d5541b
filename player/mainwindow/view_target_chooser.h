// The save dialog of "Export view", behind a seam so that window tests can
// answer it. The chosen path is the MP4 file written.
#pragma once

#include <functional>
#include <string>

class QWidget;

namespace korvo::mainwindow {

// The chosen path; empty when the user cancelled. `proposedPath` is the
// file the dialog offers (its folder and name).
using ViewTargetChooser =
    std::function<std::string(QWidget* parent, const std::string& proposedPath)>;

// Shows the dialog: MP4 files, the extension "mp4" added, an existing
// file's replacement confirmed.
std::string ChooseViewTarget(QWidget* parent, const std::string& proposedPath);

// Replaces the dialog (an empty chooser restores it); returns the previous.
ViewTargetChooser SetViewTargetChooser(ViewTargetChooser chooser);
const ViewTargetChooser& CurrentViewTargetChooser();

}  // namespace korvo::mainwindow
