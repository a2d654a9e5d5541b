#include <QCoreApplication>

#include "korvo_version.h"
#include "player/app/command_line.h"
#include "player/app/korvo_media_player_app.h"

int main(int argc, char** argv) {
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
