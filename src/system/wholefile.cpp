// SPDX-License-Identifier: MIT
#include "wholefile.h"

#include "fileaccess.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <csignal>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Held back while a FIFO is written: a reader that leaves fails the write with
// EPIPE instead of ending the program. A SIGPIPE raised meanwhile is taken
// away, one already pending before is left for its owner.
class PipeSignalHeld
{
public:
    PipeSignalHeld()
    {
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        wasPending = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    }

    ~PipeSignalHeld()
    {
        sigset_t pending;
        sigpending(&pending);
        if (!wasPending && sigismember(&pending, SIGPIPE) == 1) {
            const timespec now = {0, 0};
            sigtimedwait(&pipeSignal, nullptr, &now);
        }
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    }

    PipeSignalHeld(const PipeSignalHeld &) = delete;
    PipeSignalHeld &operator=(const PipeSignalHeld &) = delete;

private:
    sigset_t pipeSignal;
    sigset_t previous;
    bool wasPending = false;
};

// By write(2) itself: a pipe takes a large write in parts, and the error
// after the first part is the one to tell.
bool writeInPlace(const QString &fileName, const QByteArray &bytes, QString *reason)
{
    const int fd = FileAccess::openInPlace(fileName, reason);
    if (fd < 0)
        return false;
    const PipeSignalHeld held;
    int error = 0;
    if (!FileAccess::writeFully(fd, bytes, &error)) {
        *reason = qt_error_string(error != 0 ? error : EIO);
        ::close(fd);
        return false;
    }
    if (::close(fd) != 0) {
        *reason = qt_error_string(errno);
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
    // replaces the earlier one, with success reported. The bytes go by
    // write(2) itself: a disk that fills part of the way through leaves the
    // toolkit a short write and no reason. commit() syncs the new file to the
    // disk before the rename.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        *reason = file.errorString();
        return false;
    }
    int error = 0;
    if (!FileAccess::writeFully(file.handle(), bytes, &error)) {
        *reason = qt_error_string(error != 0 ? error : EIO);
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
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
