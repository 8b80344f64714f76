// SPDX-License-Identifier: MIT
#include "portlock.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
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
    const QString lock = fileFor(device);
    if (lock.isEmpty())
        return;
    for (const QString &path : {lock + QLatin1String(".rmlock"), lock}) {
        const LockInfo info = readLock(path);
        if (!info.exists)
            continue;
        // A process number means nothing on another host sharing the folder.
        const bool here = info.host.isEmpty() || info.host == QSysInfo::machineHostName();
        const bool stale =
            info.empty ? oldEnough(path) : here && info.pid > 0 && !running(info.pid);
        if (stale)
            QFile::remove(path);
    }
}
