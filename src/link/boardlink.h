// SPDX-License-Identifier: MIT
#ifndef BOARDLINK_H
#define BOARDLINK_H

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QStringList>
#include <QVersionNumber>

// The serial line to a sonar controller board and the exchanges spoken over
// it. Every exchange is synchronous: it returns when the reply is in or the
// read attempts are spent. Messages for the user leave through message();
// the link knows nothing of how they are shown.
class BoardLink : public QObject
{
    Q_OBJECT

public:
    struct OpenResult
    {
        bool opened = false;
        QString device;          // the device file tried, bare names resolved under /dev
        QString reason;          // the system's reason when the device did not open
        QString permissionGroup; // the device's group when access was refused

        // Lines telling the user why, and what to do about a refused access.
        QStringList explanation() const;
    };

    explicit BoardLink(QObject *parent = nullptr);

    // Closes whatever is open, then opens `device` at the board's line settings.
    OpenResult open(const QString &device);
    // Opens the device last named, as it is set.
    OpenResult open();
    void close();
    bool isOpen() const;
    void setPortName(const QString &device);
    QString portName() const;
    // The device file the port name stands for, such as /dev/pts/3 for "pts/3".
    QString deviceFile() const;
    // The port name for a device named on a command line: a file of that name
    // in the working folder is named in full, where a bare name would be
    // looked up in /dev; anything else stays as given.
    static QString portNameFor(const QString &name);

    // One request written to the board; the stale input goes first.
    void send(unsigned char command, unsigned char argument);
    // The reply to the last request: 7 bytes, fewer or none.
    QByteArray receive();
    // Sends up to five requests while the board asks again (ST_RETRY) or
    // garbles its reply; an answer to the fifth never counts.
    bool acknowledgedExchange(unsigned char command, unsigned char argument,
                              unsigned char successStatus, QByteArray *reply);

    // The handshake; the board's firmware version, or a null version when it did not answer.
    QVersionNumber initialise();
    bool moveServo(unsigned char angle);
    // The raw reply to a measurement request, unexamined.
    QByteArray measure();

    // The last request frame written, or being written, to the board.
    const QByteArray &lastRequest() const { return txFrame; }

signals:
    void message(const QString &text);
    // The device went away; the link has closed its side.
    void deviceLost();

private slots:
    void handlePortError(QSerialPort::SerialPortError error);
    void discardUnasked();

private:
    void applyLineSettings();

    QSerialPort *port = nullptr;
    QByteArray txFrame;
    bool awaitingReply = false;
};

#endif // BOARDLINK_H
