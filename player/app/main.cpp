#include <QCoreApplication>
#include <csignal>

#include "korvo_version.h"
#include "player/app/command_line.h"
#include "player/app/korvo_media_player_app.h"

int main(int argc, char** argv) {
    // A file size limit must fail the write that crosses it, which the
    // split reports, instead of killing the player with the file half made.
    std::signal(SIGXFSZ, SIG_IGN);
    if (korvo::app::AsksForTextOnly(argc, argv)) {
        QCoreApplication text(argc, argv);
        text.setApplicationVersion(QStringLiteral(KORVO_VERSION));
        korvo::app::CommandLineFiles(text);  // prints and ends the process
        return 0;
    }
    CKorvoMediaPlayerApp app(argc, argv);
    app.InitInstance();
    return 0;
}
