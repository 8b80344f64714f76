// SPDX-License-Identifier: MIT
#include "tcptransport.h"

#include <QDeadlineTimer>
#include <QHostInfo>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int InputLimit = 4096; // bytes held from the line at any time
constexpr int WaitSliceMs = 30;  // between two runs of the wait handler

} // namespace

TcpTransport::TcpTransport(const NetworkAddress &networkAddress, QObject *parent)
    : LinkTransport(parent), address(networkAddress)
{
    // A line that floods while a reply is awaited must not grow memory either.
    socket.setReadBufferSize(InputLimit);
    // Bytes that decode to nothing, such as a telnet command alone, leave the inbox empty and are
    // not announced to the reader.
    connect(&socket, &QTcpSocket::readyRead, this, [this] {
        pull();
        if (!inbox.isEmpty())
            emit readyRead();
    });
    connect(&socket, &QTcpSocket::disconnected, this, &TcpTransport::disconnected);
}

// The order matters: connect, see whether the far end hangs up, then negotiate. Only after all
// three is opened set, so a connection that drops on the way is a failed open and does not emit
// lost().
LinkTransport::Opened TcpTransport::open(const std::function<void()> &waitHandler)
{
    Opened result;
    inbox.clear();
    if (!connectWithin(waitHandler, &result))
        return result;
    // A request leaves at once rather than waiting to be joined by the next.
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    QString words;
    if (closedAtOnce(waitHandler, &words)) {
        result.busy = true;
        result.reason = words;
        return result;
    }
    if (!negotiate(waitHandler, &result.refusal)) {
        socket.abort();
        return result;
    }
    opened = true;
    result.opened = true;
    return result;
}

// Names are looked up first, so that the whole of the wait after it is
// bounded. The connection is made on a descriptor of its own and polled in
// short slices: the toolkit's own wait gives up on the connection when it
// times out.
bool TcpTransport::connectWithin(const std::function<void()> &waitHandler, Opened *result)
{
    const QHostInfo host = QHostInfo::fromName(address.host);
    if (host.error() != QHostInfo::NoError || host.addresses().isEmpty()) {
        result->reason = host.errorString();
        return false;
    }
    // Only the first address found is tried.
    const QHostAddress target = host.addresses().constFirst();
    sockaddr_storage where = {};
    socklen_t length = 0;
    if (target.protocol() == QAbstractSocket::IPv6Protocol) {
        auto *v6 = reinterpret_cast<sockaddr_in6 *>(&where);
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(address.port);
        const Q_IPV6ADDR bytes = target.toIPv6Address();
        // These bytes are already in network order and are copied as they are, whereas
        // toIPv4Address() below gives a number in host order that needs htonl().
        std::memcpy(&v6->sin6_addr, &bytes, sizeof bytes);
        length = sizeof *v6;
    } else {
        auto *v4 = reinterpret_cast<sockaddr_in *>(&where);
        v4->sin_family = AF_INET;
        v4->sin_port = htons(address.port);
        v4->sin_addr.s_addr = htonl(target.toIPv4Address());
        length = sizeof *v4;
    }
    // Non-blocking, so that connect() returns at once and the wait can be cut into slices;
    // close-on-exec, so that programs started meanwhile do not inherit the connection.
    const int fd = ::socket(where.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        result->reason = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // From here code tells how the attempt stands: 0 is connected, EINPROGRESS is undecided,
    // anything else is the error that ended it.
    int code = ::connect(fd, reinterpret_cast<sockaddr *>(&where), length) == 0 ? 0 : errno;
    const QDeadlineTimer deadline(ConnectTimeoutMs);
    while (code == EINPROGRESS && !deadline.hasExpired()) {
        pollfd writable = {fd, POLLOUT, 0};
        // The descriptor becomes ready on success and on failure alike, so SO_ERROR is read to
        // tell which; it puts 0 in code for success. With 10 ms left the poll lasts 10 ms, not a
        // whole slice.
        if (::poll(&writable, 1, int(qMin<qint64>(WaitSliceMs, deadline.remainingTime()))) > 0) {
            socklen_t size = sizeof code;
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &code, &size);
        } else if (waitHandler) {
            waitHandler();
        }
    }
    if (code != 0) {
        ::close(fd);
        // Still undecided means the time ran out, for which the system has no error text, so it is
        // reported as a refusal.
        if (code == EINPROGRESS)
            result->refusal = {Refusal::Kind::NoConnection, ConnectTimeoutMs};
        else
            result->reason = QString::fromLocal8Bit(std::strerror(code));
        return false;
    }
    // From success on the socket owns the descriptor and closes it; until then every failing path
    // here has to.
    if (!socket.setSocketDescriptor(fd)) {
        ::close(fd);
        result->reason = socket.errorString();
        return false;
    }
    return true;
}

// ser2net takes a second client, tells it "Port already in use" and closes.
bool TcpTransport::closedAtOnce(const std::function<void()> &waitHandler, QString *words)
{
    // A connection that stays up is watched for the whole of BusyCheckMs, so each successful open
    // takes at least that long.
    const QDeadlineTimer deadline(BusyCheckMs);
    while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        socket.waitForDisconnected(int(qMin<qint64>(WaitSliceMs, deadline.remainingTime())));
        if (waitHandler)
            waitHandler();
    }
    if (socket.state() == QAbstractSocket::ConnectedState)
        return false;
    *words = QString::fromLatin1(socket.readAll()).simplified();
    return true;
}

// A raw connection has nothing to agree. An override runs before opened is set, so it has to send
// with sendRaw(), as write() would refuse.
bool TcpTransport::negotiate(const std::function<void()> &, Refusal *)
{
    return true;
}

// One slice of a longer wait: takes in what arrives and runs the handler once. False means that
// waiting on is pointless, because the time is up or the connection is gone.
bool TcpTransport::waitAWhile(const QDeadlineTimer &deadline,
                              const std::function<void()> &waitHandler)
{
    if (deadline.hasExpired() || socket.state() != QAbstractSocket::ConnectedState)
        return false;
    if (socket.waitForReadyRead(int(qMin<qint64>(WaitSliceMs, deadline.remainingTime()))))
        pull();
    if (waitHandler)
        waitHandler();
    // Looked at again, since the connection may have ended during the slice or in the handler.
    return socket.state() == QAbstractSocket::ConnectedState;
}

// Goes around encode(), which would escape the 0xFF bytes that telnet commands themselves are made
// of.
void TcpTransport::sendRaw(const QByteArray &bytes)
{
    socket.write(bytes);
    socket.flush();
}

// Every reading method calls this first, so the inbox holds decoded data only and includes what
// the socket had already buffered.
void TcpTransport::pull()
{
    if (socket.bytesAvailable() > 0)
        inbox += decode(socket.readAll());
}

// Emitted once per opened connection, and not for one that ends while open() is still at work.
void TcpTransport::disconnected()
{
    if (!opened)
        return;
    opened = false;
    emit lost();
}

void TcpTransport::close()
{
    // Cleared before abort(), whose disconnected signal would otherwise be passed on as lost() for
    // a close that was asked for.
    opened = false;
    socket.abort();
    inbox.clear();
}

bool TcpTransport::isOpen() const
{
    return opened && socket.state() == QAbstractSocket::ConnectedState;
}

qint64 TcpTransport::bytesAvailable()
{
    pull();
    return inbox.size();
}

QByteArray TcpTransport::read(qint64 maxSize)
{
    pull();
    const QByteArray taken = inbox.left(maxSize);
    inbox.remove(0, taken.size());
    return taken;
}

QByteArray TcpTransport::readAll()
{
    pull();
    return std::exchange(inbox, {});
}

// Counts what the system still holds for the descriptor, before decoding, so neither the socket's
// buffer nor the inbox is included.
qint64 TcpTransport::heldBytes() const
{
    int held = 0;
    const qintptr handle = socket.socketDescriptor();
    if (handle < 0 || ::ioctl(int(handle), FIONREAD, &held) < 0)
        return 0;
    return held;
}

void TcpTransport::clearInput()
{
    // Pulled before it is dropped, so that commands mixed into the unwanted data still pass
    // through decode().
    pull();
    inbox.clear();
}

bool TcpTransport::waitForReadyRead(int ms)
{
    pull();
    const QDeadlineTimer deadline(ms);
    // Loops because arriving bytes may decode to nothing; the deadline covers all rounds together,
    // not each one.
    while (inbox.isEmpty() && socket.state() == QAbstractSocket::ConnectedState &&
           !deadline.hasExpired()) {
        if (socket.waitForReadyRead(int(deadline.remainingTime())))
            pull();
    }
    return !inbox.isEmpty();
}

bool TcpTransport::write(const QByteArray &bytes)
{
    if (!isOpen())
        return false;
    const QByteArray wire = encode(bytes);
    // Compared with the encoded size, which can be larger than that of bytes once escapes are
    // added.
    return socket.write(wire) == wire.size() && socket.flush();
}
