// The player's application object: the process's entry into the player.
#pragma once

#include <QApplication>

class CKorvoMediaPlayerApp : public QApplication {
  public:
    CKorvoMediaPlayerApp(int& argc, char** argv);

    // Runs the main window modally when no other copy runs. Always false:
    // the window's loop is the program's only loop, and the process ends
    // after it.
    bool InitInstance();
};
