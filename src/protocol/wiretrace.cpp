// SPDX-License-Identifier: MIT
#include "wiretrace.h"

#include "fileaccess.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Writes timed text lines about a serial line's traffic to a file, a device or standard error. The
// public calls take the mutex, directly or through line(), and put() expects it to be held
// already, as a std::mutex cannot be locked twice by one thread. The first failed write sets
// failed, which stops further lines until open() clears it.
constexpr int ReaderWaitMs = 1000;

} // namespace

WireTrace::~WireTrace()
{
    closeFile();
}

bool WireTrace::open(const QString &name)
{
    std::lock_guard lock(mutex);
    closeFile();
    failed = false;
    fileName = name == QLatin1String("-") ? QStringLiteral("standard error") : name;
    QString reason;
    if (name == QLatin1String("-")) {
        fd = STDERR_FILENO;
    } else if (FileAccess::writesInPlace(name)) {
        fd = FileAccess::openInPlace(name, &reason, ReaderWaitMs);
        ownFile = fd >= 0;
    } else {
        fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                    0666);
        ownFile = fd >= 0;
        // errno is read straight after the failed call, before another call can change it.
        if (fd < 0)
            reason = qt_error_string(errno);
    }
    error = fd >= 0 ? QString() : QStringLiteral("%1: %2").arg(name, reason);
    // Gives lines written before opened() a running clock; opened() starts it again from zero.
    clock.start();
    return fd >= 0;
}

void WireTrace::closeFile()
{
    if (ownFile)
        ::close(fd);
    // Resetting both fields lets closeFile run again harmlessly, as it does on a reopen followed
    // by destruction.
    fd = -1;
    ownFile = false;
}

QString WireTrace::errorString() const
{
    std::lock_guard lock(mutex);
    return error;
}

void WireTrace::setFailureHandler(std::function<void(const QString &, int)> handler)
{
    std::lock_guard lock(mutex);
    onFailure = std::move(handler);
}

void WireTrace::opened(const QString &device)
{
    std::lock_guard lock(mutex);
    clock.start();
    put(QStringLiteral("%1 == %2").arg(0, 10).arg(device));
}

void WireTrace::note(const QString &text)
{
    std::lock_guard lock(mutex);
    put(QStringLiteral("%1 == %2")
            .arg(clock.isValid() ? clock.nsecsElapsed() / 1000 : 0, 10)
            .arg(text));
}

void WireTrace::wrote(QByteArrayView bytes, const QString &verdict)
{
    line("->", bytes, verdict);
}

void WireTrace::read(QByteArrayView bytes, const QString &verdict)
{
    line("<-", bytes, verdict);
}

void WireTrace::line(const char *direction, QByteArrayView bytes, const QString &verdict)
{
    std::lock_guard lock(mutex);
    if (fd < 0 || failed)
        return;
    // Nanoseconds divided by 1000 give whole microseconds, set right-aligned in ten columns.
    QString text = QStringLiteral("%1 %2 %3")
                       .arg(clock.nsecsElapsed() / 1000, 10)
                       .arg(QLatin1String(direction),
                            QString::fromLatin1(bytes.toByteArray().toHex(' ').toUpper()));
    if (!verdict.isEmpty())
        text += QStringLiteral("  | ") + verdict;
    put(text);
}

// Each line in one write: nothing waits in the program.
void WireTrace::put(const QString &text)
{
    const QByteArray bytes = (text + QLatin1Char('\n')).toUtf8();
    int code = 0;
    if (failed || FileAccess::writeFully(fd, bytes, &code))
        return;
    failed = true;
    // The handler runs with the mutex held, so it must not call back into this trace.
    if (onFailure && code != ECANCELED)
        onFailure(fileName, code);
}
