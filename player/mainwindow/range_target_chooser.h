// The save dialog of "Export range", behind a seam so that window tests
// can answer it. The user picks the folder and the form: AVI (pictures and
// sound, as the AVI export writes them) or the recording's own format (one
// channel file per channel, its pictures' bytes as recorded). Each
// channel's file is named by its start time and channel inside the folder.
#pragma once

#include <functional>
#include <string>

class QWidget;

namespace korvo::mainwindow {

enum class RangeFormat { Avi, ChannelFile };

struct RangeTarget {
    std::string path;  // empty when the user cancelled
    RangeFormat format = RangeFormat::Avi;
};

using RangeTargetChooser =
    std::function<RangeTarget(QWidget* parent, const std::string& proposedName)>;

// Shows the dialog with one filter per form; the chosen filter decides.
RangeTarget ChooseRangeTarget(QWidget* parent, const std::string& proposedName);

// Replaces the dialog (an empty chooser restores it); returns the previous.
RangeTargetChooser SetRangeTargetChooser(RangeTargetChooser chooser);
const RangeTargetChooser& CurrentRangeTargetChooser();

}  // namespace korvo::mainwindow
