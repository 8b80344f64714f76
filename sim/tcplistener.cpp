// SPDX-License-Identifier: MIT
#include "tcplistener.h"

#include <QFile>
#include <QRegularExpression>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The far side of the terminal as a serial line is opened: raw, no echo.
int openDevice(const QString &device)
{
    // O_NOCTTY keeps the terminal from becoming this process's controlling terminal, and
    // O_NONBLOCK makes an idle read() fail with EAGAIN, which relay() takes as nothing to do
    // rather than as a lost device.
    const int fd =
        ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    termios settings;
    if (::tcgetattr(fd, &settings) == 0) {
        ::cfmakeraw(&settings);
        ::cfsetspeed(&settings, B57600);
        ::tcsetattr(fd, TCSANOW, &settings);
    }
    return fd;
}

QString numericName(const sockaddr *address, socklen_t length)
{
    char host[NI_MAXHOST];
    char port[NI_MAXSERV];
    if (::getnameinfo(address, length, host, sizeof host, port, sizeof port,
                      NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return {};
    const QString name = QString::fromLatin1(host);
    return QStringLiteral("tcp://%1:%2")
        .arg(name.contains(QLatin1Char(':')) ? QLatin1Char('[') + name + QLatin1Char(']') : name,
             QString::fromLatin1(port));
}

} // namespace

TcpListener::~TcpListener()
{
    stop();
}

bool TcpListener::listen(const QString &spec, const QString &serving, QString *error, bool *usage)
{
    static const QRegularExpression form(
        QStringLiteral("^(?:(\\[[0-9A-Fa-f:.]+\\]|[A-Za-z0-9.-]+):)?([0-9]{1,5})$"));
    const QRegularExpressionMatch match = form.match(spec);
    *usage = true;
    // Five digits can still spell 99999, so the range is tested apart from the pattern. *usage is
    // true up to here and turns false once the host is known, which tells a wrong spec from an
    // address that cannot be bound.
    if (!match.hasMatch() || match.captured(2).toInt() > 65535) {
        *error = QStringLiteral("--listen takes [HOST:]PORT, not \"%1\"").arg(spec.left(60));
        return false;
    }
    QString host = match.captured(1);
    // The pattern captures the brackets with the host, but getaddrinfo() wants it without them:
    // [::1] is five characters, and mid(1, 3) leaves ::1.
    if (host.startsWith(QLatin1Char('[')))
        host = host.mid(1, host.size() - 2);
    if (host.isEmpty())
        host = QStringLiteral("127.0.0.1");
    *usage = false;
    addrinfo hints = {};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo *found = nullptr;
    const int lookup = ::getaddrinfo(host.toUtf8().constData(),
                                     match.captured(2).toLatin1().constData(), &hints, &found);
    if (lookup != 0) {
        *error = QStringLiteral("cannot listen on %1: %2")
                     .arg(spec, QString::fromLocal8Bit(gai_strerror(lookup)));
        return false;
    }
    listening = ::socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(listening, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    const bool bound = listening >= 0 &&
                       ::bind(listening, found->ai_addr, found->ai_addrlen) == 0 &&
                       ::listen(listening, 4) == 0;
    ::freeaddrinfo(found);
    if (!bound) {
        *error = QStringLiteral("cannot listen on %1: %2")
                     .arg(spec, QString::fromLocal8Bit(std::strerror(errno)));
        stop();
        return false;
    }
    // Asks the socket instead of repeating the spec: with port 0 the system picks the port, and
    // the client has to be told which.
    sockaddr_storage local;
    socklen_t length = sizeof local;
    ::getsockname(listening, reinterpret_cast<sockaddr *>(&local), &length);
    boundAddress = numericName(reinterpret_cast<sockaddr *>(&local), length);
    device = serving;
    if (::pipe2(wake, O_CLOEXEC) != 0) {
        *error = QStringLiteral("cannot listen on %1: %2")
                     .arg(spec, QString::fromLocal8Bit(std::strerror(errno)));
        stop();
        return false;
    }
    // Started last: serve() reads listening, device and the wake pipe without a lock, so they have
    // to be set before the thread exists.
    thread = std::thread(&TcpListener::serve, this);
    return true;
}

// Works after a failed listen() and when called twice: with no thread to join it goes straight to
// the descriptors, and those already -1 are passed over.
void TcpListener::stop()
{
    if (thread.joinable()) {
        // The byte makes poll() in serve() return. The descriptors are closed only after the join,
        // since a number closed earlier could be reused while the thread still polls it.
        const char byte = 0;
        [[maybe_unused]] const ssize_t written = ::write(wake[1], &byte, 1);
        thread.join();
    }
    for (int *fd : {&listening, &wake[0], &wake[1]}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

// One client and the device it has opened, until either goes or stop().
void TcpListener::serve()
{
    int client = -1;
    int line = -1;
    const auto hangUp = [&] {
        if (client >= 0)
            ::close(client);
        if (line >= 0)
            ::close(line);
        client = line = -1;
    };
    for (;;) {
        // Rebuilt on every pass, since client and line change. poll() skips a negative descriptor
        // and leaves its revents 0, so without a client only the pipe and the listening socket
        // count.
        pollfd fds[4] = {
            {wake[0], POLLIN, 0}, {listening, POLLIN, 0}, {client, POLLIN, 0}, {line, POLLIN, 0}};
        if (::poll(fds, 4, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[0].revents)
            break;
        if (fds[1].revents & POLLIN) {
            const int accepted = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
            if (accepted >= 0 && client >= 0) {
                // Taken by the one before: told by the closed connection.
                ::close(accepted);
            } else if (accepted >= 0) {
                const int one = 1;
                ::setsockopt(accepted, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                client = accepted;
                line = openDevice(device);
                if (line < 0)
                    hangUp();
            }
        }
        if ((fds[2].revents && !relay(client, line)) || (fds[3].revents && !relay(line, client)))
            hangUp();
    }
    hangUp();
}

// What one side has, written whole to the other; false once either has gone.
bool TcpListener::relay(int from, int to)
{
    char chunk[512];
    const ssize_t n = ::read(from, chunk, sizeof chunk);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return true;
    if (n <= 0)
        return false;
    for (ssize_t done = 0; done < n;) {
        // write() may take less than asked: if 200 of 512 bytes go, the next turn sends the other
        // 312 from chunk + 200.
        const ssize_t written = ::write(to, chunk + done, size_t(n - done));
        if (written < 0 && errno == EAGAIN) {
            // A full device gives EAGAIN. The wait for room lasts at most 100 ms, and write() is
            // tried again either way.
            pollfd writable = {to, POLLOUT, 0};
            ::poll(&writable, 1, 100);
            continue;
        }
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}
