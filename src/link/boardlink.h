// SPDX-License-Identifier: MIT
#ifndef BOARDLINK_H
#define BOARDLINK_H

#include "linktransport.h"
#include "networkaddress.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVersionNumber>

#include <functional>
#include <memory>

class SerialTransport;
class WireTrace;

// The serial line to a sonar controller board and the exchanges spoken over
// it. The line is a serial device, or a network address (tcp://HOST:PORT,
// rfc2217://HOST:PORT) where a bridge carries it; the exchanges are the same. Every exchange is
// synchronous: it returns when the reply is in or the read attempts are spent. What went wrong
// is reported as values and signals; the link words nothing of it for the user.
class BoardLink : public QObject
{
    Q_OBJECT

public:
    struct OpenResult
    {
        bool opened = false;
        QString device; // the device file tried, bare names resolved under /dev
        QString reason; // the system's reason when the device did not open
        // Or, of a network address, what is wrong with it or what its far end refused.
        NetworkAddress::Problem addressProblem;
        LinkTransport::Refusal refusal;
        QString permissionGroup; // the device's group to join when access was refused
        bool busy = false;       // another program has the device open
        qint64 holderPid = 0;    // that program, when its lock file names it
    };

    // What the last exchange saw when it failed, in numbers: the caller puts
    // it into words for its user.
    struct Failure
    {
        enum class Kind {
            None,             // it succeeded
            Cancelled,        // the cancel check ended the handshake
            SilentSinceOpen,  // not one byte from the board within the boot wait, `ms`
            PortClosed,       // the port is not open
            LateReply,        // nothing within `ms`; `bytes` were waiting at the next request
            NoBytes,          // not one byte
            ShortReply,       // `bytes` of the reply's 7
            BadChecksumEach,  // a wrong checksum on each of `attempts` requests
            RetryEach,        // ST_RETRY on each of `attempts` requests
            Retry,            // ST_RETRY
            BadChecksum,      // a wrong checksum
            UnexpectedStatus, // `status` instead of `expected`
            AnsweredTooLate,  // a good reply only to request `attempts`, of which `counted` count
        };
        Kind kind = Kind::None;
        int ms = 0;
        qint64 bytes = 0;
        int attempts = 0;
        int counted = 0;
        unsigned char status = 0;
        unsigned char expected = 0;
    };

    explicit BoardLink(QObject *parent = nullptr);
    ~BoardLink() override;

    // Closes whatever is open, then opens `device` at the board's line settings.
    // A network address that cannot be used (see NetworkAddress) does not open,
    // and gives its problem.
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
    // What is wrong with a network address given as a port name
    // ("tcp://host" without its port, say); none for one that can be used
    // and for any device that is no network address.
    static NetworkAddress::Problem addressProblem(const QString &name);

    // One request written to the board; the stale input goes first.
    void send(unsigned char command, unsigned char argument);
    // The reply to the last request: 7 bytes, fewer or none.
    QByteArray receive();
    // Sends up to five requests while the board asks again (ST_RETRY) or
    // garbles its reply; an answer to the fifth never counts.
    bool acknowledgedExchange(unsigned char command, unsigned char argument,
                              unsigned char successStatus, QByteArray *reply);

    // The handshake; the board's firmware version, or a null version when it
    // did not answer. A board that has sent nothing at all since the port
    // opened, as one still in its bootloader after the open reset it, is
    // greeted again until the boot wait has passed since the open.
    QVersionNumber initialise();
    // Why the board last started, and how many greetings it had answered
    // since, as its reply to the last handshake said (protocol::restartFlags,
    // protocol::greetingsBefore); zeros before one answered, and from a board
    // that fills neither.
    struct Start
    {
        int restartFlags = 0;
        int greetingsBefore = 0;
    };
    Start boardStart() const { return start; }
    // Milliseconds from the open in which a silent board is greeted again;
    // 0 greets it once. 2500 unless set.
    void setBootWait(int ms);
    int bootWait() const { return bootWaitMs; }
    // Asked all through the handshake, its first greeting too: true ends it
    // at once (a stop signal, say).
    void setCancelCheck(std::function<bool()> check);
    // Whether the last handshake ended because the cancel check said so.
    bool handshakeCancelled() const { return cancelled; }
    bool moveServo(unsigned char angle);
    // The raw reply to a measurement request, unexamined.
    QByteArray measure();

    // The last request frame written, or being written, to the board.
    const QByteArray &lastRequest() const { return txFrame; }
    // Traces every byte on the line into fileName ("-": standard error) from
    // now on. False, with the reason in *error, when the file cannot be opened.
    bool traceTo(const QString &fileName, QString *error);
    // The same into a trace opened already.
    void traceTo(std::unique_ptr<WireTrace> opened);

    // Why the last exchange failed; of kind None when it succeeded. A
    // measurement fails when it brings fewer than seven bytes or the board
    // asks for it again.
    Failure failure() const { return lastFailure; }
    // Whether, in the last exchange, more bytes were already waiting when the
    // seventh byte of the reply was read.
    bool lastReplyHadMoreBytes() const { return moreBytes; }
    // Replies on this opening of the port that came after their request had
    // been given up on, and were dropped.
    int lateReplies() const { return late; }
    // How long a reply that did not come within its window is still waited
    // for: a board may be deaf for the boot wait, then has the reply window.
    static constexpr int LateReplyLimitMs = 3100;

    // Run before each further wait for a reply that is late, at most one read
    // time-out apart: a window keeps painting through an exchange. None by default.
    void setWaitHandler(std::function<void()> handler);

signals:
    // A request could not be written to the device.
    void requestNotSent();
    // The device went away; the link has closed its side.
    void deviceLost();
    // A line of the trace could not be written into fileName, for the system's
    // error (errno), or 0 when the system wrote nothing and gave none; the
    // trace ends there.
    void traceFailed(const QString &fileName, int error);

private slots:
    void handleLost();
    void discardUnasked();

private:
    // What one request of an exchange got.
    struct Attempt
    {
        int size = 0;
        bool checksumOk = false;
        unsigned char status = 0;
        qint64 lateBytes = 0; // arrived after the window before this request
        int otherStatus = -1; // of another command's good frame that came instead
        bool portClosed = false;
    };

    // A request whose reply did not come within its window. A board answers
    // in order, so what comes next belongs to the oldest of these first.
    struct Owed
    {
        unsigned char command = 0;
        qint64 sentMs = 0; // since the open
        int missing = 0;   // bytes of its reply still to come
    };
    // How well a whole frame's bytes fit the reply to a command.
    enum class Fit { No, Maybe, Yes };

    void connectTransport(LinkTransport *transport);
    void useTransportFor(const QString &device);
    void openTransport(OpenResult *result);
    QByteArray receiveUntil(const QDeadlineTimer &deadline);
    void readArrivals(QByteArray *reply, QByteArray *takenBack);
    bool sortOwedFrame(QByteArray *reply, QByteArray *takenBack);
    void tookLate(const QByteArray &bytes, const QString &whose, const QByteArray &frame = {},
                  bool shown = true);
    void traceLate(const QByteArray &bytes, const QString &whose, const QByteArray &frame = {});
    void lateAfterAll(QByteArray *takenBack);
    void noteOtherStatus(const QByteArray &frame);
    void learnMeasurementStatus(const QByteArray &frame);
    Fit fit(const QByteArray &frame, int command) const;
    void expireOwed();
    bool exchange(unsigned char command, unsigned char argument, unsigned char successStatus,
                  QByteArray *reply, const QDeadlineTimer &deadline);
    bool stillBooting() const;
    bool cancelRequested();
    QString lockedDevice() const;
    qint64 waitingBytes() const;
    void takeOwedInput();
    void pullHeld();
    void dropInput(const QString &why);
    static Failure judge(const QList<Attempt> &attempts, unsigned char successStatus);

    QString name; // the port name as set
    // The line in use: the serial device, kept for the link's life, or a
    // network connection made for this opening.
    SerialTransport *serial;
    LinkTransport *network = nullptr;
    LinkTransport *port;
    std::unique_ptr<WireTrace> trace;
    QByteArray txFrame;
    bool awaitingReply = false;

    int bootWaitMs = 2500;
    std::function<bool()> cancelCheck;
    bool cancelled = false;
    bool greeting = false; // in initialise(), where the cancel check is asked
    QElapsedTimer sinceOpen;
    bool requestSent = false; // on this opening of the port
    bool heard = false;       // any reply byte on this opening
    qint64 unaskedBytes = 0;  // dropped since the last reply was read
    Attempt lastAttempt;
    QList<Owed> owed;
    QByteArray owedBytes;    // the start of a frame owed to an earlier request
    int currentCommand = -1; // of the exchange under way; -1: none
    qint64 sentMs = 0;
    // How the board's measurement replies look, from the last one answered in
    // step, or from any good frame with a status of the board's own: its
    // status, and whether its checksum holds. -1: none seen yet.
    int measurementStatus = -1;
    bool measurementSumOk = false;
    // A reply came that can be nothing but an owed request's, or one more
    // than a window holds: the board answers late rather than losing
    // replies, so no frame given to an owed request is taken back.
    bool answersLate = false;
    bool answeredInStep = false; // a reply with nothing owed, on this opening
    bool heardFrame = false;     // a whole frame owed or not, on this opening
    bool owedToo = false;        // the exchange's request is owed its own reply still
    bool deadlineReached = false;
    bool draining = false;
    int requestsSinceOpen = 0;
    int late = 0;
    Failure lastFailure;
    Start start;
    bool moreBytes = false;
    std::function<void()> waitHandler;
};

#endif // BOARDLINK_H
