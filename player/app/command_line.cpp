/*
 * Turns the command line into a list of recordings to open, and can tell beforehand whether only
 * text is wanted. That early check works on the raw arguments and needs no Qt application object,
 * whereas the full parse does.
 */
#include "player/app/command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <cstring>

namespace korvo::app {

QStringList CommandLineFiles(const QCoreApplication& app) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Plays the recordings (.kvx, .asf) of a multi-channel camera recorder.\n"
                       "Files given while the player already runs open in its window."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("files"),
                                 QStringLiteral("Recordings to put in the file list; the first "
                                                "one opens."),
                                 QStringLiteral("[files...]"));
    // Ends the process itself for help, version or an unknown option, so the code below runs only
    // for a valid command line.
    parser.process(app);
    QStringList files;
    // Absolute now: the running copy that may receive them has another
    // working folder.
    for (const QString& file : parser.positionalArguments())
        files.append(QFileInfo(file).absoluteFilePath());
    return files;
}

bool AsksForTextOnly(int argc, char** argv) {
    // Starts at 1 because argv[0] is the program's name.
    for (int i = 1; i < argc; ++i) {
        for (const char* option : {"-h", "--help", "--help-all", "-v", "--version"})
            if (std::strcmp(argv[i], option) == 0) return true;
    }
    return false;
}

}  // namespace korvo::app
