// Home folders of a test's own: HOME and the XDG folders the window uses
// (its settings, caches, data) made inside `folder` and set for this process.
#pragma once

#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>

inline void UseHomeIn(const QTemporaryDir& folder) {
    for (const char* name : {"HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
        const QString path = folder.filePath(QString::fromLatin1(name));
        QDir().mkpath(path);
        ::setenv(name, path.toLocal8Bit().constData(), 1);
    }
}
