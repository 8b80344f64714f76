// SPDX-License-Identifier: MIT
#ifndef RAWLINE_H
#define RAWLINE_H

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

// The program's end of a serial line as a plain raw descriptor, so that tests
// see the bytes on the wire and their timing, nothing Qt adds.
class RawLine
{
public:
    RawLine() = default;
    RawLine(const RawLine &) = delete;
    RawLine &operator=(const RawLine &) = delete;
    ~RawLine() { close(); }

    bool open(const QString &path)
    {
        close();
        fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        termios settings{};
        if (fd < 0 || ::tcgetattr(fd, &settings) < 0)
            return false;
        ::cfmakeraw(&settings);
        return ::tcsetattr(fd, TCSANOW, &settings) == 0;
    }

    void close()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

    int handle() const { return fd; }

    bool write(const QByteArray &bytes)
    {
        return ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    }

    // Up to n bytes, whatever has arrived when the time-out passes.
    QByteArray read(int n, int timeoutMs)
    {
        QByteArray received;
        QDeadlineTimer deadline(timeoutMs);
        while (received.size() < n && !deadline.hasExpired()) {
            pollfd pfd = {fd, POLLIN, 0};
            if (::poll(&pfd, 1, int(deadline.remainingTime())) <= 0)
                continue;
            char chunk[4096];
            const ssize_t got = ::read(fd, chunk, qMin(sizeof chunk, size_t(n - received.size())));
            if (got > 0)
                received.append(chunk, got);
        }
        return received;
    }

private:
    int fd = -1;
};

#endif // RAWLINE_H
