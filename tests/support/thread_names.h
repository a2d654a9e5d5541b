// The threads of a running process by name, for the tests that start the
// real program: GStreamer names its streaming threads after their pads
// ("...:src"), so a graph that plays shows in the list.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

namespace korvo::test {

// The names of process `pid`'s threads (/proc/PID/task/*/comm); empty when
// the process is gone.
inline QStringList ThreadNames(qint64 pid) {
    QStringList names;
    const QString tasks = QString("/proc/%1/task").arg(pid);
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks + "/" + task + "/comm");
        if (comm.open(QIODevice::ReadOnly)) names << QString::fromUtf8(comm.readAll()).trimmed();
    }
    return names;
}

}  // namespace korvo::test
