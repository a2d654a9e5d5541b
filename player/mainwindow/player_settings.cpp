/*
 * Turns the ini file into a PlayerSettings one checked value at a time, and writes such a struct
 * back as a new file. ReadInt, ReadBool and ReadText assign their output only on success, so
 * ReadPlayerSettings can hand them fields that already hold defaults and ignore the result. The
 * key names and the 0/1 form of the flags have to stay the same on the reading and the writing
 * side.
 */
#include "player/mainwindow/player_settings.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QVariant>

#include "platform/folders.h"

namespace korvo::mainwindow {
namespace {

// A window smaller than this, or larger than any screen made so far, is not
// a size the user gave it.
constexpr int kSmallestSide = 100;
constexpr int kLargestSide = 16384;
// With both limits, a corner plus a side stays far inside int, so the right and bottom edges QRect
// works out cannot overflow.
constexpr int kFarthestCorner = 1 << 20;

// An integer stored as such or as its decimal text; false for anything
// else (a list, text with other characters, a missing key).
bool ReadInt(const QSettings& file, const QString& key, int& value) {
    const QVariant stored = file.value(key);
    // QSettings reads an unquoted "1,2" from an ini file as a string list.
    if (!stored.isValid() || stored.typeId() == QMetaType::QStringList) return false;
    bool ok = false;
    // " 42 " gives 42; "4x" or a number too large for int clears `ok`.
    const int read = stored.toString().trimmed().toInt(&ok);
    if (ok) value = read;
    return ok;
}

// A 2 is refused, not taken as true.
bool ReadBool(const QSettings& file, const QString& key, bool& value) {
    int read = 0;
    if (!ReadInt(file, key, read) || (read != 0 && read != 1)) return false;
    value = read == 1;
    return true;
}

bool ReadText(const QSettings& file, const QString& key, QString& value) {
    const QVariant stored = file.value(key);
    if (stored.typeId() != QMetaType::QString) return false;
    value = stored.toString();
    return true;
}

// All four numbers must pass; otherwise the rectangle is null, which WritePlayerSettings takes as
// no place to store.
QRect ReadPlace(const QSettings& file) {
    int x = 0, y = 0, w = 0, h = 0;
    if (!ReadInt(file, QStringLiteral("window/x"), x) ||
        !ReadInt(file, QStringLiteral("window/y"), y) ||
        !ReadInt(file, QStringLiteral("window/width"), w) ||
        !ReadInt(file, QStringLiteral("window/height"), h))
        return {};
    if (w < kSmallestSide || h < kSmallestSide || w > kLargestSide || h > kLargestSide) return {};
    if (x < -kFarthestCorner || y < -kFarthestCorner || x > kFarthestCorner || y > kFarthestCorner)
        return {};
    return QRect(x, y, w, h);
}

// Absolute paths only, each once, at most kRecentFilesMax.
QStringList ReadRecent(const QSettings& file) {
    QStringList recent;
    for (int i = 0; i < kRecentFilesMax; ++i) {
        QString path;
        // A bad entry does not end the list: with only file0 and file2 valid, the result has two
        // entries, written back later as file0 and file1.
        if (!ReadText(file, QStringLiteral("recent/file%1").arg(i), path)) continue;
        if (QDir::isAbsolutePath(path) && !recent.contains(path)) recent << path;
    }
    return recent;
}

}  // namespace

QString PlayerSettingsPath() {
    return QString::fromStdString(platform::PlayerConfigFolder()) + QStringLiteral("/Settings.ini");
}

PlayerSettings ReadPlayerSettings(const QString& path) {
    PlayerSettings settings;
    if (!QFile::exists(path)) return settings;
    QSettings file(path, QSettings::IniFormat);
    // A format error leaves what could be parsed; each value is checked.
    if (file.status() == QSettings::AccessError) return settings;
    settings.place = ReadPlace(file);
    ReadBool(file, QStringLiteral("window/maximized"), settings.maximized);
    ReadBool(file, QStringLiteral("window/fullScreen"), settings.fullScreen);
    int volume = 0;
    // An out-of-range volume is dropped rather than clamped: -5 leaves the default, kVolumeTravel.
    if (ReadInt(file, QStringLiteral("sound/volume"), volume) && volume >= 0 &&
        volume <= kVolumeTravel)
        settings.volumePosition = volume;
    ReadBool(file, QStringLiteral("sound/muted"), settings.muted);
    QString folder;
    if (ReadText(file, QStringLiteral("dialog/lastFolder"), folder) && QDir::isAbsolutePath(folder))
        settings.lastFolder = folder;
    settings.recent = ReadRecent(file);
    return settings;
}

bool WritePlayerSettings(const PlayerSettings& settings, const QString& path) {
    platform::MakeFolders(platform::PlayerConfigFolder());
    // A file QSettings cannot parse would keep its damage; it goes first.
    QFile::remove(path);
    // With the old file gone, keys not set below do not linger, such as recent/file5 after the
    // list has shrunk to three.
    QSettings file(path, QSettings::IniFormat);
    if (!settings.place.isNull()) {
        file.setValue(QStringLiteral("window/x"), settings.place.x());
        file.setValue(QStringLiteral("window/y"), settings.place.y());
        file.setValue(QStringLiteral("window/width"), settings.place.width());
        file.setValue(QStringLiteral("window/height"), settings.place.height());
    }
    file.setValue(QStringLiteral("window/maximized"), settings.maximized ? 1 : 0);
    file.setValue(QStringLiteral("window/fullScreen"), settings.fullScreen ? 1 : 0);
    file.setValue(QStringLiteral("sound/volume"), settings.volumePosition);
    file.setValue(QStringLiteral("sound/muted"), settings.muted ? 1 : 0);
    if (!settings.lastFolder.isEmpty())
        file.setValue(QStringLiteral("dialog/lastFolder"), settings.lastFolder);
    for (int i = 0; i < settings.recent.size() && i < kRecentFilesMax; ++i)
        file.setValue(QStringLiteral("recent/file%1").arg(i), settings.recent[i]);
    // setValue may keep changes in memory; sync writes them now, so that the status tested next
    // covers the write.
    file.sync();
    return file.status() == QSettings::NoError;
}

QStringList WithRecentFile(QStringList recent, const QString& path) {
    // Removing before prepending moves a known path instead of doubling it: A, B, C with C gives
    // C, A, B. Paths are compared as exact text.
    recent.removeAll(path);
    recent.prepend(path);
    while (recent.size() > kRecentFilesMax) recent.removeLast();
    return recent;
}

}  // namespace korvo::mainwindow
