// SPDX-License-Identifier: MIT
#include "wholefile.h"

#include "fileaccess.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool writeInPlace(const QString &fileName, const QByteArray &bytes, QString *reason)
{
    const int fd = FileAccess::openInPlace(fileName, reason);
    if (fd < 0)
        return false;
    QFile file;
    if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered,
                   QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        *reason = file.errorString();
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        *reason = file.errorString();
        return false;
    }
    return true;
}

} // namespace

bool writeWholeFile(const QString &fileName, const QByteArray &bytes, QString *reason)
{
    if (FileAccess::writesInPlace(fileName))
        return writeInPlace(fileName, bytes, reason);
    // Unbuffered: Qt 6.4 holds a buffered write under 16 KiB back until
    // commit(), where a full disk fails the flush and the short file still
    // replaces the earlier one, with success reported. commit() syncs the new
    // file to the disk before the rename.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
        file.write(bytes) != bytes.size() || !file.commit()) {
        *reason = file.errorString();
        return false;
    }
    return true;
}

bool canWriteWholeFile(const QString &fileName, QString *reason)
{
    const QFileInfo target(fileName);
    if (target.isDir()) {
        *reason = qt_error_string(EISDIR);
        return false;
    }
    if (FileAccess::writesInPlace(fileName)) {
        if (::access(QFile::encodeName(fileName).constData(), W_OK) == 0)
            return true;
        *reason = qt_error_string(errno);
        return false;
    }
    // A link's own folder takes nothing: the file it points at is replaced.
    const QFileInfo file(target.isSymLink() ? target.symLinkTarget() : target.absoluteFilePath());
    const QByteArray folder = QFile::encodeName(file.absolutePath());
    struct stat info;
    if (::stat(folder.constData(), &info) == 0 && !S_ISDIR(info.st_mode))
        errno = ENOTDIR;
    else if (::access(folder.constData(), W_OK | X_OK) == 0)
        return true;
    *reason = qt_error_string(errno);
    return false;
}
