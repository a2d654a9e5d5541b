#include "player/app/korvo_media_player_app.h"

int main(int argc, char** argv) {
    CKorvoMediaPlayerApp app(argc, argv);
    app.InitInstance();
    return 0;
}
