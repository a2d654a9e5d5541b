// Which process holds a lock file, for the tests that start the real
// program: the single-instance lock names the copy that runs. The answer
// comes from the kernel's lock table (/proc/locks); reading it takes no
// lock, so it cannot race the player for the file.
#pragma once

#include <sys/stat.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

namespace korvo::test {

// The process holding the flock on `path`; 0 when none does (or the table
// cannot be read).
inline qint64 LockHolder(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return 0;
    QFile locks("/proc/locks");
    if (!locks.open(QIODevice::ReadOnly)) return 0;
    const QString inode = QString::number(info.st_ino);
    // "1: FLOCK ADVISORY WRITE PID MAJOR:MINOR:INODE 0 EOF"; a waiter's line
    // has "->" as its second field.
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QStringList fields = QString::fromLatin1(line).simplified().split(' ');
        if (fields.size() < 6 || fields[1] != "FLOCK") continue;
        if (fields[5].section(':', -1) == inode) return fields[4].toLongLong();
    }
    return 0;
}

}  // namespace korvo::test
