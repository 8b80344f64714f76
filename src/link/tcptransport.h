// SPDX-License-Identifier: MIT
#ifndef TCPTRANSPORT_H
#define TCPTRANSPORT_H

#include "linktransport.h"
#include "networkaddress.h"

#include <QDeadlineTimer>
#include <QTcpSocket>

// The line's bytes over a TCP connection, as they are: a serial bridge on a
// WiFi board, or ser2net in raw mode. There is no lock file: the far end
// decides who may connect, and one that takes a second client and drops it
// at once (ser2net's default) is reported as busy.
class TcpTransport : public LinkTransport
{
    Q_OBJECT

public:
    // Connecting gives up after this: an address that drops packets is
    // reported, not waited on.
    static constexpr int ConnectTimeoutMs = 5000;
    // A far end that closes a new connection within this is taken as busy.
    static constexpr int BusyCheckMs = 200;

    explicit TcpTransport(const NetworkAddress &address, QObject *parent = nullptr);

    Opened open(const std::function<void()> &waitHandler) override;
    void close() override;
    bool isOpen() const override;
    qint64 bytesAvailable() override;
    QByteArray read(qint64 maxSize) override;
    QByteArray readAll() override;
    qint64 heldBytes() const override;
    void clearInput() override;
    bool waitForReadyRead(int ms) override;
    bool write(const QByteArray &bytes) override;

protected:
    // The data in what arrived, and what goes out for the data, on this
    // connection; the raw stream is left as it is.
    virtual QByteArray decode(const QByteArray &received) { return received; }
    virtual QByteArray encode(const QByteArray &data) { return data; }
    // Agrees the line with the far end once connected; false with what it
    // refused in *refusal when it will not have it.
    virtual bool negotiate(const std::function<void()> &waitHandler, Refusal *refusal);
    // Waits for more from the far end, running waitHandler between short
    // waits; false once the deadline has passed or the connection is gone.
    bool waitAWhile(const QDeadlineTimer &deadline, const std::function<void()> &waitHandler);
    void sendRaw(const QByteArray &bytes);
    // Takes what the socket holds through decode().
    void pull();

private:
    bool connectWithin(const std::function<void()> &waitHandler, Opened *result);
    bool closedAtOnce(const std::function<void()> &waitHandler, QString *words);
    void disconnected();

    NetworkAddress address;
    QTcpSocket socket;
    QByteArray inbox;
    bool opened = false;
};

#endif // TCPTRANSPORT_H
