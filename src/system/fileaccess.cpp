// SPDX-License-Identifier: MIT
#include "fileaccess.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileAccess {

namespace {

ReadResult refused(Refusal refusal, const QString &reason = QString())
{
    ReadResult result;
    result.refusal = refusal;
    result.reason = reason;
    return result;
}

ReadResult readOpened(int fd, qint64 maxSize)
{
    struct stat info = {};
    if (::fstat(fd, &info) != 0)
        return refused(Refusal::System, qt_error_string(errno));
    if (S_ISDIR(info.st_mode))
        return refused(Refusal::Directory);
    if (!S_ISREG(info.st_mode))
        return refused(Refusal::NotRegularFile);
    if (info.st_size > maxSize)
        return refused(Refusal::TooLarge);
    // In pieces up to one byte past the limit: the file may grow while it is read.
    constexpr qint64 Piece = 1 << 20;
    ReadResult result;
    QByteArray &bytes = result.bytes;
    // Room for the last, empty read too, so that the bytes are never moved.
    bytes.reserve(qMin<qint64>(info.st_size + Piece, maxSize + 1));
    for (;;) {
        const qsizetype size = bytes.size();
        const qint64 wanted = qMin(Piece, maxSize + 1 - size);
        bytes.resize(size + wanted);
        const ssize_t got = ::read(fd, bytes.data() + size, size_t(wanted));
        if (got < 0 && errno == EINTR) {
            bytes.resize(size);
            continue;
        }
        if (got < 0)
            return refused(Refusal::System, qt_error_string(errno));
        bytes.resize(size + got);
        if (bytes.size() > maxSize)
            return refused(Refusal::TooLarge);
        if (got == 0)
            return result;
    }
}

} // namespace

ReadResult readRegularFile(const QString &fileName, qint64 maxSize)
{
    const int fd =
        ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return refused(Refusal::System, qt_error_string(errno));
    ReadResult result = readOpened(fd, maxSize);
    ::close(fd);
    return result;
}

bool writesInPlace(const QString &fileName)
{
    const QFileInfo target(fileName);
    return target.exists() && !target.isFile() && !target.isDir();
}

int openInPlace(const QString &fileName, QString *reason)
{
    const int fd =
        ::open(QFile::encodeName(fileName).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *reason = qt_error_string(errno);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

} // namespace FileAccess
