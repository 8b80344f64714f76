// SPDX-License-Identifier: MIT
#ifndef SERIALTRANSPORT_H
#define SERIALTRANSPORT_H

#include "linktransport.h"

#include <QSerialPort>

// A serial device at the board's line settings: 57600 baud, 8 data bits, no
// parity, 1 stop bit, no flow control.
class SerialTransport : public LinkTransport
{
    Q_OBJECT

public:
    explicit SerialTransport(QObject *parent = nullptr);
    ~SerialTransport() override;

    // The file the next open() opens, such as /dev/ttyUSB0.
    void setDevice(const QString &device);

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

private:
    void handleError(QSerialPort::SerialPortError error);
    void closePort();

    QSerialPort *port;
};

#endif // SERIALTRANSPORT_H
