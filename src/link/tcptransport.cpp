// SPDX-License-Identifier: MIT
#include "tcptransport.h"

#include <QDeadlineTimer>
#include <QHostInfo>

#include <sys/ioctl.h>

namespace {

constexpr int InputLimit = 4096; // bytes held from the line at any time
constexpr int WaitSliceMs = 30;  // between two runs of the wait handler

} // namespace

TcpTransport::TcpTransport(const NetworkAddress &networkAddress, QObject *parent)
    : LinkTransport(parent), address(networkAddress)
{
    // A line that floods while a reply is awaited must not grow memory either.
    socket.setReadBufferSize(InputLimit);
    connect(&socket, &QTcpSocket::readyRead, this, [this] {
        pull();
        if (!inbox.isEmpty())
            emit readyRead();
    });
    connect(&socket, &QTcpSocket::disconnected, this, &TcpTransport::disconnected);
}

LinkTransport::Opened TcpTransport::open(const std::function<void()> &waitHandler)
{
    Opened result;
    inbox.clear();
    if (!connectWithin(waitHandler, &result.reason))
        return result;
    // A request leaves at once rather than waiting to be joined by the next.
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    QString words;
    if (closedAtOnce(waitHandler, &words)) {
        result.busy = true;
        result.reason = words;
        return result;
    }
    if (!negotiate(waitHandler, &result.reason)) {
        socket.abort();
        return result;
    }
    opened = true;
    result.opened = true;
    return result;
}

// Names are looked up first, so that the whole of the wait after it is bounded.
bool TcpTransport::connectWithin(const std::function<void()> &waitHandler, QString *reason)
{
    const QHostInfo host = QHostInfo::fromName(address.host);
    if (host.error() != QHostInfo::NoError || host.addresses().isEmpty()) {
        *reason = host.errorString();
        return false;
    }
    const QDeadlineTimer deadline(ConnectTimeoutMs);
    socket.connectToHost(host.addresses().constFirst(), address.port);
    while (socket.state() != QAbstractSocket::ConnectedState &&
           socket.state() != QAbstractSocket::UnconnectedState && !deadline.hasExpired()) {
        socket.waitForConnected(int(qMin<qint64>(WaitSliceMs, deadline.remainingTime())));
        if (socket.state() != QAbstractSocket::ConnectedState && waitHandler)
            waitHandler();
    }
    if (socket.state() == QAbstractSocket::ConnectedState)
        return true;
    *reason = socket.state() == QAbstractSocket::UnconnectedState
                  ? socket.errorString()
                  : QStringLiteral("brak polaczenia w ciagu %1 ms").arg(ConnectTimeoutMs);
    socket.abort();
    return false;
}

// ser2net takes a second client, tells it "Port already in use" and closes.
bool TcpTransport::closedAtOnce(const std::function<void()> &waitHandler, QString *words)
{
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

bool TcpTransport::negotiate(const std::function<void()> &, QString *)
{
    return true;
}

bool TcpTransport::waitAWhile(const QDeadlineTimer &deadline,
                              const std::function<void()> &waitHandler)
{
    if (deadline.hasExpired() || socket.state() != QAbstractSocket::ConnectedState)
        return false;
    if (socket.waitForReadyRead(int(qMin<qint64>(WaitSliceMs, deadline.remainingTime()))))
        pull();
    if (waitHandler)
        waitHandler();
    return socket.state() == QAbstractSocket::ConnectedState;
}

void TcpTransport::sendRaw(const QByteArray &bytes)
{
    socket.write(bytes);
    socket.flush();
}

void TcpTransport::pull()
{
    if (socket.bytesAvailable() > 0)
        inbox += decode(socket.readAll());
}

void TcpTransport::disconnected()
{
    if (!opened)
        return;
    opened = false;
    emit lost();
}

void TcpTransport::close()
{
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
    pull();
    inbox.clear();
}

bool TcpTransport::waitForReadyRead(int ms)
{
    pull();
    const QDeadlineTimer deadline(ms);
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
    return socket.write(wire) == wire.size() && socket.flush();
}
