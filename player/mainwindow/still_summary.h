// What the status area says once every picture of one still command has
// been written or has failed.
#pragma once

#include <QString>
#include <string>
#include <vector>

namespace korvo::mainwindow {

struct StillResult {
    std::string path;
    bool written = false;
    std::string error;  // why it was not written
};

// `path` with the home folder `home` written as "~" ("/home/ann/Pictures"
// gives "~/Pictures"); other paths as they are.
QString WithTildeHome(const QString& path, const QString& home);

// "4 pictures saved in ~/Pictures/KorvoMediaPlayer"; one picture is named
// ("Picture saved: 20090302100406_ch3.bmp"); failures follow ("2 pictures
// saved in ..., 1 not saved (No space left on device)"), or stand alone
// ("Picture not saved: <name> (<error>)" for one).
QString StillsSummary(const std::vector<StillResult>& results, const QString& home);

}  // namespace korvo::mainwindow
