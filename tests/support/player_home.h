// The folders of one start of the real program in a test: a temporary folder
// that holds its runtime folder "run" (private, as XDG_RUNTIME_DIR must be:
// the single-instance lock and socket go there), its cache (the temporary
// root) and its configuration, and the log its message boxes are written
// to instead of waiting for a click. All of it is removed when the object
// goes.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace korvo::test {

class PlayerHome {
  public:
    PlayerHome() {
        if (!m_dir.isValid()) return;
        m_valid = QDir(m_dir.path()).mkpath("run") &&
                  QFile::setPermissions(Path("run"),
                                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    PlayerHome(const PlayerHome&) = delete;
    PlayerHome& operator=(const PlayerHome&) = delete;

    bool valid() const { return m_valid; }
    QString Path(const QString& name) const { return m_dir.filePath(name); }

    // This process's environment with the program's folders moved here, the
    // offscreen platform, the class registry `registry` and the GStreamer
    // plugins in `plugins` (the rotation filter's), and the message boxes
    // logged to Messages().
    QProcessEnvironment Environment(const QString& registry, const QString& plugins) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_RUNTIME_DIR", Path("run"));
        env.insert("XDG_CACHE_HOME", Path("cache"));
        env.insert("XDG_CONFIG_HOME", Path("config"));
        env.insert("KORVO_MESSAGE_LOG", Path("messages.log"));
        env.insert("KORVO_REGISTRY", registry);
        env.insert("GST_PLUGIN_PATH", plugins);
        return env;
    }

    // The texts of the boxes logged so far, one a line.
    QStringList Messages() const {
        QFile log(Path("messages.log"));
        if (!log.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
    }

  private:
    QTemporaryDir m_dir;
    bool m_valid = false;
};

}  // namespace korvo::test
