// SPDX-License-Identifier: MIT
#include "portlock.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>

#include <cerrno>
#include <csignal>

namespace {

// The serial port library's own search order.
const char *const LockFolders[] = {"/var/lock",         "/etc/locks", "/var/spool/locks",
                                   "/var/spool/uucp",   "/tmp",       "/var/tmp",
                                   "/var/lock/lockdev", "/run/lock"};

// A file younger than this may still be being written by the program making it.
constexpr qint64 WritingMs = 1000;

struct LockInfo
{
    bool exists = false;
    bool empty = false;
    qint64 pid = 0;
    QString host;
};

LockInfo readLock(const QString &path)
{
    LockInfo info;
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return info;
    info.exists = true;
    // The process number first, then, in the toolkit's own files, the
    // program's name and the host's.
    const QList<QByteArray> lines = file.read(4096).split('\n');
    info.empty = lines.size() == 1 && lines.first().trimmed().isEmpty();
    info.pid = lines.value(0).trimmed().toLongLong();
    info.host = QString::fromUtf8(lines.value(2).trimmed());
    return info;
}

bool running(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

bool oldEnough(const QString &path)
{
    const QDateTime modified = QFileInfo(path).lastModified();
    return modified.isValid() && modified.msecsTo(QDateTime::currentDateTime()) > WritingMs;
}

// Left by a program that is gone: a lock naming a process no longer running
// here, or a file still empty long after it was made.
bool isStale(const QString &path)
{
    const LockInfo info = readLock(path);
    if (!info.exists)
        return false;
    if (info.empty)
        return oldEnough(path);
    // A process number means nothing on another host sharing the folder.
    const bool here = info.host.isEmpty() || info.host == QSysInfo::machineHostName();
    return here && info.pid > 0 && !running(info.pid);
}

// As QLockFile removes a stale lock: only while holding its removal lock
// (path.rmlock), and looking again once that is held. Every remover holding
// it, a lock that another program has made in the stale one's place between
// the look and the removal cannot be there to be removed. A removal lock left
// by a program killed while it cleared is cleared the same way, one level up.
void removeStale(const QString &path, int levelsUp)
{
    if (path.isEmpty() || !isStale(path))
        return;
    const QString removalLock = path + QLatin1String(".rmlock");
    if (levelsUp > 0)
        removeStale(removalLock, levelsUp - 1);
    QLockFile guard(removalLock);
    // Stale only as isStale() has it: never for its age alone, as a program
    // held up while it clears still holds it.
    guard.setStaleLockTime(0);
    if (guard.tryLock(0) && isStale(path))
        QFile::remove(path);
}

} // namespace

QString PortLock::fileFor(const QString &device)
{
    QString name = device.startsWith(QLatin1String("/dev/")) ? device.mid(5) : device;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    for (const char *folder : LockFolders) {
        const QString folderName = QLatin1String(folder);
        const QFileInfo info(folderName);
        const QString path = folderName + QLatin1String("/LCK..") + name;
        if (info.isReadable() && (QFile::exists(path) || info.isWritable()))
            return path;
    }
    return QString();
}

qint64 PortLock::holder(const QString &device)
{
    const LockInfo info = readLock(fileFor(device));
    return running(info.pid) ? info.pid : 0;
}

void PortLock::clearStale(const QString &device)
{
    // The removal lock's own removal lock is the last level: a program killed
    // while clearing leaves one empty file behind, not a chain of them.
    removeStale(fileFor(device), 1);
}
