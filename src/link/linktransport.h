// SPDX-License-Identifier: MIT
#ifndef LINKTRANSPORT_H
#define LINKTRANSPORT_H

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

// What carries the board's bytes: a serial device, or a network connection to
// one. BoardLink speaks the protocol over it and cannot tell them apart.
class LinkTransport : public QObject
{
    Q_OBJECT

public:
    // What the far end of a network line would not have, as a value: the
    // caller puts it into words for its user (LinkMessages).
    struct Refusal
    {
        enum class Kind {
            None,                // none, or the system's reason says why
            NoConnection,        // no connection within `value` ms
            NoRfc2217,           // it refuses RFC 2217 (COM-PORT-OPTION)
            NoBinaryMode,        // it refuses the binary mode
            Rfc2217Unanswered,   // it did not answer RFC 2217
            SettingsUnconfirmed, // it did not confirm the line settings
            BaudRate,            // it set `value` baud instead of `expected`
            DataBits,            // it set `value` data bits instead of 8
            Parity,              // it set parity `value` instead of none
            StopBits,            // it set stop bits `value` instead of 1
            FlowControl,         // it set flow control `value` instead of none
        };
        Kind kind = Kind::None;
        qint64 value = 0;
        qint64 expected = 0;
    };

    struct Opened
    {
        bool opened = false;
        QString reason;            // the system's reason when it did not open
        Refusal refusal;           // or what the far end refused
        bool accessDenied = false; // the system refused this user access
        bool busy = false;         // another program has the far end
    };

    using QObject::QObject;

    // The wait handler runs while an open takes longer than a moment (a
    // network address being connected), so that a window keeps painting.
    virtual Opened open(const std::function<void()> &waitHandler) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    virtual qint64 bytesAvailable() = 0;
    virtual QByteArray read(qint64 maxSize) = 0;
    virtual QByteArray readAll() = 0;
    // Bytes that have arrived but are still held below the transport.
    virtual qint64 heldBytes() const = 0;
    // Drops what has arrived and not been read.
    virtual void clearInput() = 0;
    virtual bool waitForReadyRead(int ms) = 0;
    // The request leaves at once; false when it did not.
    virtual bool write(const QByteArray &bytes) = 0;
    // A line for the trace on what the far end agreed to when opened; empty
    // for a line that has nothing to agree.
    virtual QString lineNote() const { return {}; }

signals:
    void readyRead();
    // The far end went away: an unplugged adapter, a closed connection.
    void lost();
};

#endif // LINKTRANSPORT_H
