// Linked into the window tests that make the window themselves, without
// WindowHarness. The window remembers its place, volume and recent files in
// the user's configuration folder, so each such test program gets a home of
// its own, made before main and removed at exit: no run sees a window size
// another test or an earlier run left behind.
#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>

namespace {

struct OwnHome {
    QTemporaryDir folder;
    OwnHome() {
        if (!folder.isValid()) return;
        for (const char* name : {"HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
            const QString path = folder.filePath(QString::fromLatin1(name));
            QDir().mkpath(path);
            ::setenv(name, path.toLocal8Bit().constData(), 1);
        }
    }
};

const OwnHome kOwnHome;

}  // namespace
