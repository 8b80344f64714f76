// SPDX-License-Identifier: MIT
#include "serialtransport.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

constexpr int InputLimit = 4096; // bytes held from the line at any time

} // namespace

SerialTransport::SerialTransport(QObject *parent)
    : LinkTransport(parent), port(new QSerialPort(this))
{
    // Whatever opens the port first must already talk at the board's speed.
    port->setBaudRate(QSerialPort::Baud57600);
    port->setFlowControl(QSerialPort::NoFlowControl);
    port->setParity(QSerialPort::NoParity);
    port->setDataBits(QSerialPort::Data8);
    port->setStopBits(QSerialPort::OneStop);
    // A line that floods while a reply is awaited must not grow memory either.
    port->setReadBufferSize(InputLimit);
    connect(port, &QSerialPort::errorOccurred, this, &SerialTransport::handleError);
    connect(port, &QSerialPort::readyRead, this, &LinkTransport::readyRead);
}

SerialTransport::~SerialTransport()
{
    closePort();
}

void SerialTransport::setDevice(const QString &device)
{
    port->setPortName(device);
}

LinkTransport::Opened SerialTransport::open(const std::function<void()> &)
{
    Opened result;
    result.opened = port->open(QIODevice::ReadWrite);
    if (!result.opened) {
        result.reason = port->errorString();
        result.accessDenied = port->error() == QSerialPort::PermissionError;
    }
    return result;
}

void SerialTransport::close()
{
    closePort();
}

// The toolkit closes the device before it removes the lock file. A
// pseudo-terminal whose other side has gone is freed by that close, and its
// number may go to another program at once, whose open then finds the lock
// still naming this process. A second descriptor holds the device until the
// lock is gone.
void SerialTransport::closePort()
{
    const int held = port->handle() >= 0 ? ::fcntl(port->handle(), F_DUPFD_CLOEXEC, 0) : -1;
    port->close();
    if (held >= 0)
        ::close(held);
}

bool SerialTransport::isOpen() const
{
    return port->isOpen();
}

qint64 SerialTransport::bytesAvailable()
{
    return port->bytesAvailable();
}

QByteArray SerialTransport::read(qint64 maxSize)
{
    return port->read(maxSize);
}

QByteArray SerialTransport::readAll()
{
    return port->readAll();
}

qint64 SerialTransport::heldBytes() const
{
    int held = 0;
    if (port->handle() < 0 || ::ioctl(port->handle(), FIONREAD, &held) < 0)
        return 0;
    return held;
}

void SerialTransport::clearInput()
{
    port->clear(QSerialPort::Input);
}

bool SerialTransport::waitForReadyRead(int ms)
{
    return port->waitForReadyRead(ms);
}

bool SerialTransport::write(const QByteArray &bytes)
{
    return port->write(bytes) == bytes.size() && port->flush();
}

// An unplugged adapter reports a resource error; a pseudo-terminal whose other
// side has gone reports a read or write error. Either way the device will not
// come back on this handle, and every further request would fail.
void SerialTransport::handleError(QSerialPort::SerialPortError error)
{
    const bool lost = error == QSerialPort::ResourceError || error == QSerialPort::ReadError ||
                      error == QSerialPort::WriteError;
    if (!lost || !port->isOpen())
        return;
    closePort();
    emit this->lost();
}
