// The player's command line: recordings to open, --help and --version.
#pragma once

#include <QStringList>

class QCoreApplication;

namespace korvo::app {

// The files named on the command line, as absolute paths. --help and
// --version print their text and end the process; so does a wrong option,
// with a message.
QStringList CommandLineFiles(const QCoreApplication& app);

// True when the command line asks only for the help or version text, which
// must print without a display.
bool AsksForTextOnly(int argc, char** argv);

}  // namespace korvo::app
