#include "player/mainwindow/picture_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QStandardPaths>

namespace korvo::mainwindow {
namespace {

bool IsWritableFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           ::access(path.c_str(), W_OK | X_OK) == 0;
}

std::string UserPicturesFolder() {
    QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (pictures.isEmpty()) pictures = QDir::homePath() + QStringLiteral("/Pictures");
    return pictures.toStdString() + "/KorvoMediaPlayer/";
}

}  // namespace

std::string PreparePictureFolder(const std::string& programFolder) {
    const std::string beside = programFolder + "/Pic/";
    ::mkdir(beside.c_str(), 0755);  // an existing folder is fine
    if (IsWritableFolder(beside)) return beside;
    const std::string fallback = UserPicturesFolder();
    QDir().mkpath(QString::fromStdString(fallback));
    return fallback;
}

}  // namespace korvo::mainwindow
