// SPDX-License-Identifier: MIT
#include "boardlink.h"

#include "protocol.h"

#include <QFileInfo>

namespace {

constexpr int MaxRequests = 5;   // requests in one acknowledged exchange
constexpr int ReadAttempts = 20; // read attempts for one reply
constexpr int ReadTimeoutMs = 30;
constexpr int InputLimit = 4096; // bytes held from the line at any time

} // namespace

QStringList BoardLink::OpenResult::explanation() const
{
    if (opened)
        return {};
    QStringList lines = {QStringLiteral("Powod: %1: %2").arg(device, reason)};
    if (!permissionGroup.isEmpty())
        lines << QStringLiteral("Dodaj uzytkownika do grupy %1 (sudo usermod -aG %1 $USER) "
                                "i zaloguj sie ponownie")
                     .arg(permissionGroup);
    return lines;
}

BoardLink::BoardLink(QObject *parent) : QObject(parent), port(new QSerialPort(this))
{
    // Whatever opens the port first must already talk at the board's speed.
    applyLineSettings();
    // A line that floods while a reply is awaited must not grow memory either.
    port->setReadBufferSize(InputLimit);
    connect(port, &QSerialPort::errorOccurred, this, &BoardLink::handlePortError);
    connect(port, &QSerialPort::readyRead, this, &BoardLink::discardUnasked);
}

void BoardLink::applyLineSettings()
{
    port->setBaudRate(QSerialPort::Baud57600);
    port->setFlowControl(QSerialPort::NoFlowControl);
    port->setParity(QSerialPort::NoParity);
    port->setDataBits(QSerialPort::Data8);
    port->setStopBits(QSerialPort::OneStop);
}

BoardLink::OpenResult BoardLink::open(const QString &device)
{
    port->close();
    port->setPortName(device);
    applyLineSettings();
    return open();
}

BoardLink::OpenResult BoardLink::open()
{
    port->open(QIODevice::ReadWrite);
    OpenResult result;
    // An already open port refuses a second open but is as good as opened.
    result.opened = port->isOpen();
    if (result.opened)
        return result;
    result.device = deviceFile();
    result.reason = port->errorString();
    if (port->error() == QSerialPort::PermissionError)
        result.permissionGroup = QFileInfo(result.device).group();
    return result;
}

// The toolkit looks a bare name up in /dev, and shortens a /dev path to the
// bare name. Port information exists only for devices that are there, not
// for the one tried.
QString BoardLink::deviceFile() const
{
    const QString name = port->portName();
    const bool path = name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1String("./")) ||
                      name.startsWith(QLatin1String("../"));
    return path ? name : QLatin1String("/dev/") + name;
}

QString BoardLink::portNameFor(const QString &name)
{
    const QFileInfo file(name);
    return file.isRelative() && file.exists() ? file.absoluteFilePath() : name;
}

void BoardLink::close()
{
    port->close();
}

bool BoardLink::isOpen() const
{
    return port->isOpen();
}

void BoardLink::setPortName(const QString &device)
{
    port->setPortName(device);
}

QString BoardLink::portName() const
{
    return port->portName();
}

// An unplugged adapter reports a resource error; a pseudo-terminal whose other
// side has gone reports a read or write error. Either way the device will not
// come back on this handle, and every further request would fail.
void BoardLink::handlePortError(QSerialPort::SerialPortError error)
{
    const bool lost = error == QSerialPort::ResourceError || error == QSerialPort::ReadError ||
                      error == QSerialPort::WriteError;
    if (!lost || !port->isOpen())
        return;
    port->close();
    emit deviceLost();
}

// Input nobody asked for (a board printing debug text, a module on the wrong
// port) is dropped as it comes: the next request would discard it anyway, and
// held, it would stall the line at the buffer's limit.
void BoardLink::discardUnasked()
{
    if (!awaitingReply && port->isOpen())
        port->clear(QSerialPort::Input);
}

void BoardLink::send(unsigned char command, unsigned char argument)
{
    txFrame = protocol::request(command, argument);
    if (!port->isOpen()) {
        emit message(QStringLiteral("nie wyslano danych"));
        return;
    }
    awaitingReply = true;
    // Whatever is waiting now answers an earlier request that was given up on;
    // left in place it would be taken as the reply to this one.
    port->clear(QSerialPort::Input);
    if (port->write(txFrame) != txFrame.size() || !port->flush())
        emit message(QStringLiteral("nie wyslano danych"));
}

QByteArray BoardLink::receive()
{
    // Bytes are gathered across attempts: a reply may reach us in pieces.
    QByteArray reply;
    for (int attempt = 0;
         attempt < ReadAttempts && reply.size() < protocol::ReplySize && port->isOpen();
         ++attempt) {
        if (port->bytesAvailable() == 0)
            port->waitForReadyRead(ReadTimeoutMs);
        // The wait may have found the device gone and closed the port.
        if (!port->isOpen())
            break;
        reply += port->read(protocol::ReplySize - reply.size());
    }
    awaitingReply = false;
    return reply;
}

bool BoardLink::acknowledgedExchange(unsigned char command, unsigned char argument,
                                     unsigned char successStatus, QByteArray *reply)
{
    int requestsLeft = MaxRequests;
    bool checksumOk = false;
    unsigned char status = 0;
    do {
        --requestsLeft;
        send(command, argument);
        *reply = receive();
        checksumOk = protocol::checksumOk(*reply);
        status = protocol::status(*reply);
    } while ((!checksumOk || status == ST_RETRY) && requestsLeft > 0 && !reply->isEmpty());
    return status == successStatus && checksumOk && requestsLeft > 0;
}

QVersionNumber BoardLink::initialise()
{
    QByteArray reply;
    if (!acknowledgedExchange(CMD_INIT, 0, ST_INIT_OK, &reply))
        return {};
    return QVersionNumber(protocol::versionMajor(reply), protocol::versionMinor(reply));
}

bool BoardLink::moveServo(unsigned char angle)
{
    QByteArray reply;
    return acknowledgedExchange(CMD_SERVO, angle, ST_SERVO_OK, &reply);
}

QByteArray BoardLink::measure()
{
    send(CMD_MEASURE, 0);
    return receive();
}
