// SPDX-License-Identifier: MIT
#include "fileaccess.h"

#include "signalwatcher.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <poll.h>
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

constexpr qint64 Piece = 1 << 20;

// The file's size, or the refusal of what fd is.
Refusal examine(int fd, qint64 maxSize, qint64 *size, QString *reason)
{
    struct stat info = {};
    if (::fstat(fd, &info) != 0) {
        *reason = qt_error_string(errno);
        return Refusal::System;
    }
    if (S_ISDIR(info.st_mode))
        return Refusal::Directory;
    if (!S_ISREG(info.st_mode))
        return Refusal::NotRegularFile;
    if (info.st_size > maxSize)
        return Refusal::TooLarge;
    *size = info.st_size;
    return Refusal::None;
}

// Reads into buffer from its current size, one piece; the bytes read or -1.
ssize_t readPiece(int fd, QByteArray *buffer, qint64 wanted)
{
    const qsizetype size = buffer->size();
    buffer->resize(size + wanted);
    ssize_t got;
    do
        got = ::read(fd, buffer->data() + size, size_t(wanted));
    while (got < 0 && errno == EINTR);
    buffer->resize(size + qMax<ssize_t>(got, 0));
    return got;
}

ReadResult readOpened(int fd, qint64 maxSize)
{
    ReadResult result;
    qint64 size = 0;
    result.refusal = examine(fd, maxSize, &size, &result.reason);
    if (result.refusal != Refusal::None)
        return result;
    QByteArray &bytes = result.bytes;
    // Up to one byte past the limit: the file may grow while it is read. Room
    // for the last, empty read too, so that the bytes are never moved.
    bytes.reserve(qMin<qint64>(size + Piece, maxSize + 1));
    for (;;) {
        const ssize_t got = readPiece(fd, &bytes, qMin(Piece, maxSize + 1 - bytes.size()));
        if (got < 0)
            return refused(Refusal::System, qt_error_string(errno));
        if (bytes.size() > maxSize)
            return refused(Refusal::TooLarge);
        if (got == 0)
            return result;
    }
}

ReadResult readOpened(int fd, qint64 maxSize, const Pieces &take)
{
    ReadResult result;
    qint64 size = 0;
    result.refusal = examine(fd, maxSize, &size, &result.reason);
    if (result.refusal != Refusal::None)
        return result;
    QByteArray piece;
    piece.reserve(Piece);
    qint64 done = 0;
    for (;;) {
        piece.clear();
        const ssize_t got = readPiece(fd, &piece, Piece);
        if (got < 0)
            return refused(Refusal::System, qt_error_string(errno));
        done += qMax<ssize_t>(got, 0);
        if (done > maxSize)
            return refused(Refusal::TooLarge);
        if (got == 0 || !take(piece, size))
            return result;
    }
}

constexpr int ReaderPollMs = 10;
constexpr int RoomPollMs = 20;

// Until fd takes PIPE_BUF bytes without blocking (a pipe's writer gets them
// in whole) or has failed, which the write then tells. A stop signal ends the
// wait; one caught earlier does not, while the reader keeps taking bytes.
bool waitForRoom(int fd, int *error)
{
    pollfd room = {fd, POLLOUT, 0};
    for (int timeout = 0;; timeout = RoomPollMs) {
        const int ready = ::poll(&room, 1, timeout);
        if (ready > 0 || (ready < 0 && errno != EINTR))
            return true;
        if (SignalWatcher::caughtSignal() != 0) {
            *error = ECANCELED;
            return false;
        }
    }
}

int openForReading(const QString &fileName)
{
    return ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

} // namespace

ReadResult readRegularFile(const QString &fileName, qint64 maxSize)
{
    const int fd = openForReading(fileName);
    if (fd < 0)
        return refused(Refusal::System, qt_error_string(errno));
    ReadResult result = readOpened(fd, maxSize);
    ::close(fd);
    return result;
}

ReadResult readRegularFile(const QString &fileName, qint64 maxSize, const Pieces &take)
{
    const int fd = openForReading(fileName);
    if (fd < 0)
        return refused(Refusal::System, qt_error_string(errno));
    ReadResult result = readOpened(fd, maxSize, take);
    ::close(fd);
    return result;
}

bool writesInPlace(const QString &fileName)
{
    const QFileInfo target(fileName);
    return target.exists() && !target.isFile() && !target.isDir();
}

int openInPlace(const QString &fileName, QString *reason, int readerWaitMs)
{
    const QByteArray name = QFile::encodeName(fileName);
    QDeadlineTimer readerWait(readerWaitMs);
    int fd;
    while ((fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0 &&
           errno == ENXIO && !readerWait.hasExpired() && SignalWatcher::caughtSignal() == 0)
        ::poll(nullptr, 0, ReaderPollMs);
    if (fd < 0) {
        *reason = qt_error_string(errno);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool writeFully(int fd, QByteArrayView bytes, int *error)
{
    struct stat info = {};
    // A plain file takes every write; anything else is written no faster than
    // its reader takes the bytes.
    const bool paced = ::fstat(fd, &info) == 0 && !S_ISREG(info.st_mode);
    const char *data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        if (paced && !waitForRoom(fd, error))
            return false;
        const ssize_t written =
            ::write(fd, data, size_t(paced ? qMin<qsizetype>(left, PIPE_BUF) : left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            *error = written < 0 ? errno : 0;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

} // namespace FileAccess
