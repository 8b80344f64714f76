// SPDX-License-Identifier: MIT
#include "boardlink.h"

#include "networkaddress.h"
#include "portlock.h"
#include "protocol.h"
#include "rfc2217transport.h"
#include "serialtransport.h"
#include "tcptransport.h"
#include "wiretrace.h"

#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>
#include <grp.h>
#include <unistd.h>

namespace {

constexpr int MaxRequests = 5;   // requests in one acknowledged exchange
constexpr int ReadAttempts = 20; // read attempts for one reply
constexpr int ReadTimeoutMs = 30;
constexpr int ReplyWindowMs = ReadAttempts * ReadTimeoutMs;

QString commandName(int command)
{
    switch (command) {
    case CMD_SERVO:
        return QStringLiteral("CMD_SERVO");
    case CMD_INIT:
        return QStringLiteral("CMD_INIT");
    case CMD_MEASURE:
        return QStringLiteral("CMD_MEASURE");
    }
    return QStringLiteral("nic");
}

bool inGroup(gid_t group)
{
    if (::getegid() == group)
        return true;
    const int size = ::getgroups(0, nullptr);
    if (size <= 0)
        return false;
    QList<gid_t> groups(size);
    const int count = ::getgroups(size, groups.data());
    return count > 0 && groups.first(count).contains(group);
}

} // namespace

BoardLink::BoardLink(QObject *parent)
    : QObject(parent), serial(new SerialTransport(this)), port(serial)
{
    connectTransport(serial);
}

BoardLink::~BoardLink() = default;

bool BoardLink::traceTo(const QString &fileName, QString *error)
{
    auto opened = std::make_unique<WireTrace>();
    if (!opened->open(fileName)) {
        *error = opened->errorString();
        return false;
    }
    traceTo(std::move(opened));
    return true;
}

void BoardLink::traceTo(std::unique_ptr<WireTrace> opened)
{
    // Queued: the failure is told from the event loop, never inside the write.
    opened->setFailureHandler([this](const QString &fileName, int error) {
        QMetaObject::invokeMethod(
            this, [this, fileName, error] { emit traceFailed(fileName, error); },
            Qt::QueuedConnection);
    });
    trace = std::move(opened);
}

void BoardLink::connectTransport(LinkTransport *transport)
{
    connect(transport, &LinkTransport::lost, this, &BoardLink::handleLost);
    connect(transport, &LinkTransport::readyRead, this, &BoardLink::discardUnasked);
}

// A serial device is opened by its own name, a link under its target's; a
// network address gets a connection of its own.
void BoardLink::useTransportFor(const QString &device)
{
    // Never destroyed from inside a signal of its own, such as lost().
    if (network) {
        network->disconnect(this);
        network->deleteLater();
        network = nullptr;
    }
    const NetworkAddress address = NetworkAddress::parse(device);
    if (address.kind == NetworkAddress::Kind::Rfc2217)
        network = new Rfc2217Transport(address, this);
    else if (address.kind == NetworkAddress::Kind::RawTcp)
        network = new TcpTransport(address, this);
    else
        serial->setDevice(device);
    if (network)
        connectTransport(network);
    port = network ? network : serial;
}

BoardLink::OpenResult BoardLink::open(const QString &device)
{
    port->close();
    name = device;
    return open();
}

// A link to a device is locked under the device's own name, so that two
// names for one device never open it twice.
QString BoardLink::lockedDevice() const
{
    const QFileInfo file(deviceFile());
    const QString target = file.isSymLink() ? file.canonicalFilePath() : QString();
    return target.isEmpty() ? file.filePath() : target;
}

BoardLink::OpenResult BoardLink::open()
{
    OpenResult result;
    // An already open port refuses a second open but is as good as opened.
    if (port->isOpen()) {
        result.opened = true;
        return result;
    }
    openTransport(&result);
    if (result.opened) {
        if (trace) {
            trace->opened(deviceFile());
            if (!port->lineNote().isEmpty())
                trace->note(port->lineNote());
        }
        sinceOpen.start();
        requestSent = false;
        requestsSinceOpen = 0;
        heard = false;
        heardFrame = false;
        owed.clear();
        owedBytes.clear();
        measurementStatus = -1;
        answersLate = false;
        answeredInStep = false;
        late = 0;
        unaskedBytes = 0;
        lastFailure = Failure{};
        start = {};
    }
    return result;
}

// A network address has no lock file and no groups: the far end decides who
// may connect.
void BoardLink::openTransport(OpenResult *result)
{
    const NetworkAddress address = NetworkAddress::parse(name, &result->addressProblem);
    result->device = deviceFile();
    if (result->addressProblem.found())
        return;
    const QString device = address.isNetwork() ? name : lockedDevice();
    if (!address.isNetwork())
        PortLock::clearStale(device);
    useTransportFor(device);
    const LinkTransport::Opened opened = port->open(waitHandler);
    result->opened = opened.opened;
    result->reason = opened.reason;
    result->refusal = opened.refusal;
    result->busy = opened.busy;
    if (opened.opened || !opened.accessDenied)
        return;
    // The toolkit says "permission" for a device another program has locked
    // too; only a device this user may not open is a matter of groups.
    const QByteArray path = QFile::encodeName(device);
    const int refused = ::access(path.constData(), R_OK | W_OK) == 0 ? 0 : errno;
    if (refused == 0) {
        result->busy = true;
        result->holderPid = PortLock::holder(device);
        return;
    }
    const QFileInfo info(device);
    if (refused == EACCES && info.groupId() != 0 && !inGroup(info.groupId()))
        result->permissionGroup = info.group();
}

// The toolkit looks a bare name up in /dev, and shortens a /dev path to the
// bare name. Port information exists only for devices that are there, not
// for the one tried.
QString BoardLink::deviceFile() const
{
    if (NetworkAddress::looksLikeAddress(name))
        return name;
    const bool path = name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1String("./")) ||
                      name.startsWith(QLatin1String("../"));
    return path ? name : QLatin1String("/dev/") + name;
}

QString BoardLink::portNameFor(const QString &name)
{
    const QFileInfo file(name);
    return file.isRelative() && file.exists() ? file.absoluteFilePath() : name;
}

NetworkAddress::Problem BoardLink::addressProblem(const QString &name)
{
    NetworkAddress::Problem problem;
    NetworkAddress::parse(name, &problem);
    return problem;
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
    if (device != name)
        port->close();
    name = device;
}

QString BoardLink::portName() const
{
    return name;
}

// The transport has closed its side already: the device will not come back
// on this handle, and every further request would fail.
void BoardLink::handleLost()
{
    emit deviceLost();
}

// Input nobody asked for (a board printing debug text, a module on the wrong
// port) is dropped as it comes: the next request would discard it anyway, and
// held, it would stall the line at the buffer's limit.
void BoardLink::discardUnasked()
{
    if (awaitingReply || draining || !port->isOpen())
        return;
    if (requestSent)
        unaskedBytes += port->bytesAvailable();
    takeOwedInput();
    dropInput(QStringLiteral("odrzucone, nikt nie pytal"));
}

// Bytes that arrive between exchanges answer the requests still owed first.
void BoardLink::takeOwedInput()
{
    if (owed.isEmpty())
        return;
    pullHeld();
    const int exchange = std::exchange(currentCommand, -1);
    QByteArray none;
    QByteArray noneTaken;
    readArrivals(&none, &noneTaken);
    currentCommand = exchange;
}

// Reads what the system still holds for us into the port's buffer.
void BoardLink::pullHeld()
{
    draining = true;
    for (int round = 0; round < 8 && port->heldBytes() > 0; ++round)
        if (!port->waitForReadyRead(0))
            break;
    draining = false;
}

// Traced as they go, those still with the system too.
void BoardLink::dropInput(const QString &why)
{
    if (trace) {
        pullHeld();
        const QByteArray dropped = port->readAll();
        if (!dropped.isEmpty())
            trace->read(dropped, why);
    }
    port->clearInput();
}

// Bytes read from the device but not taken, and those the system still holds.
qint64 BoardLink::waitingBytes() const
{
    return port->bytesAvailable() + port->heldBytes();
}

void BoardLink::setBootWait(int ms)
{
    bootWaitMs = qMax(0, ms);
}

void BoardLink::setCancelCheck(std::function<bool()> check)
{
    cancelCheck = std::move(check);
}

void BoardLink::setWaitHandler(std::function<void()> handler)
{
    waitHandler = std::move(handler);
}

void BoardLink::send(unsigned char command, unsigned char argument)
{
    txFrame = protocol::request(command, argument);
    lastAttempt = Attempt{};
    if (!port->isOpen()) {
        emit requestNotSent();
        return;
    }
    awaitingReply = true;
    // Whatever is waiting now answers an earlier request that was given up on;
    // left in place it would be taken as the reply to this one. Counted, it
    // tells a board that answers late from one that does not answer.
    if (requestSent)
        lastAttempt.lateBytes = unaskedBytes + waitingBytes();
    heard = heard || lastAttempt.lateBytes > 0;
    unaskedBytes = 0;
    takeOwedInput();
    dropInput(QStringLiteral("odrzucone przed zapytaniem"));
    requestSent = true;
    ++requestsSinceOpen;
    currentCommand = command;
    sentMs = sinceOpen.elapsed();
    if (trace)
        trace->wrote(txFrame, protocol::describeRequest(txFrame));
    if (!port->write(txFrame))
        emit requestNotSent();
}

QByteArray BoardLink::receive()
{
    return receiveUntil(QDeadlineTimer(QDeadlineTimer::Forever));
}

// The deadline bounds only the greetings of the boot wait; the cancel check is
// asked at every read attempt of the handshake, its first greeting included.
QByteArray BoardLink::receiveUntil(const QDeadlineTimer &deadline)
{
    // Bytes are gathered across attempts: a reply may reach us in pieces.
    QByteArray reply;
    // A frame given to the one request still owed by its order alone; this
    // request's reply after all when nothing else comes for it.
    QByteArray takenBack;
    const bool owedBefore = !owed.isEmpty() || !owedBytes.isEmpty();
    const int lateBefore = late;
    deadlineReached = false;
    for (int attempt = 0;
         attempt < ReadAttempts && reply.size() < protocol::ReplySize && port->isOpen();
         ++attempt) {
        if ((greeting && cancelRequested()) || deadline.hasExpired()) {
            deadlineReached = deadline.hasExpired();
            break;
        }
        // Only once the reply is late: a board that answers at once is read
        // without the detour, and the sweep keeps its pace.
        if (attempt > 0 && port->bytesAvailable() == 0 && waitHandler) {
            waitHandler();
            if (!port->isOpen())
                break;
        }
        const qint64 left = deadline.isForever() ? ReadTimeoutMs : deadline.remainingTime();
        if (port->bytesAvailable() == 0)
            port->waitForReadyRead(int(qMin<qint64>(ReadTimeoutMs, left)));
        // The wait may have found the device gone and closed the port.
        if (!port->isOpen())
            break;
        readArrivals(&reply, &takenBack);
    }
    awaitingReply = false;
    const bool takeBack = reply.isEmpty() && !takenBack.isEmpty() && !answersLate;
    if (takeBack) {
        // The board lost the reply owed: this one answers the request.
        owed.clear();
        reply = takenBack;
        if (trace)
            trace->read(reply, protocol::describeReply(reply));
    } else {
        lateAfterAll(&takenBack);
    }
    if (reply.isEmpty() && !owedBytes.isEmpty() && owed.size() == 1 && !answersLate &&
        currentCommand >= 0) {
        // A piece of a frame with nothing after it: this request's short
        // reply, as the owed one's was lost.
        owed.clear();
        reply = std::exchange(owedBytes, {});
        if (trace)
            trace->read(reply, protocol::describeReply(reply));
    }
    // Nothing owed, nothing late: the board answered in step.
    const bool inStep =
        !owedBefore && late == lateBefore && !takeBack && reply.size() == protocol::ReplySize;
    if (inStep) {
        answersLate = false;
        answeredInStep = true;
    }
    // A whole reply always counts as the board's voice. A piece of one to the
    // first greeting, with silence after it, is the noise of a board resetting.
    const bool resetNoise = requestsSinceOpen == 1 && currentCommand == CMD_INIT &&
                            bootWaitMs > 0 && reply.size() < protocol::ReplySize;
    heard = heard || reply.size() == protocol::ReplySize || (!reply.isEmpty() && !resetNoise);
    if (reply.isEmpty() && currentCommand >= 0 && port->isOpen())
        owed.append({static_cast<unsigned char>(currentCommand), sentMs, protocol::ReplySize});
    else if (owedToo)
        owed.append({static_cast<unsigned char>(currentCommand), sentMs, protocol::ReplySize});
    owedToo = false;
    if (inStep && currentCommand == CMD_MEASURE) {
        measurementStatus = protocol::status(reply);
        measurementSumOk = protocol::checksumOk(reply);
    }
    currentCommand = -1;
    moreBytes = reply.size() == protocol::ReplySize && waitingBytes() > 0;
    lastAttempt.size = int(reply.size());
    lastAttempt.checksumOk = reply.size() == protocol::ReplySize && protocol::checksumOk(reply);
    lastAttempt.status = protocol::status(reply);
    lastAttempt.portClosed = !port->isOpen();
    lastFailure = judge({lastAttempt}, 0);
    return reply;
}

// What has arrived answers the requests still owed first, in order, then
// this exchange's request.
void BoardLink::readArrivals(QByteArray *reply, QByteArray *takenBack)
{
    for (expireOwed(); !owed.isEmpty(); expireOwed()) {
        Owed &head = owed.first();
        const qint64 wanted = head.missing - owedBytes.size();
        if (wanted > 0)
            owedBytes += port->read(wanted);
        if (owedBytes.size() < head.missing)
            return; // the rest is still on its way
        heard = true;
        if (head.missing < protocol::ReplySize) {
            // The rest of a reply whose start came earlier.
            const QString whose = commandName(head.command);
            owed.removeFirst();
            tookLate(std::exchange(owedBytes, {}), whose);
            continue;
        }
        if (sortOwedFrame(reply, takenBack))
            return;
    }
    if (currentCommand < 0)
        return;
    const QByteArray chunk = port->read(protocol::ReplySize - reply->size());
    if (chunk.isEmpty())
        return;
    lateAfterAll(takenBack);
    *reply += chunk;
    heardFrame = heardFrame || reply->size() == protocol::ReplySize;
    if (reply->size() == protocol::ReplySize)
        learnMeasurementStatus(*reply);
    if (reply->size() == protocol::ReplySize && fit(*reply, currentCommand) == Fit::No) {
        // Another command's reply, with nothing owed: one from before the
        // link gave up on it. The exchange reads on.
        heard = true;
        lastAttempt.lateBytes += reply->size();
        noteOtherStatus(*reply);
        tookLate(chunk, QStringLiteral("nikogo"), *reply);
        reply->clear();
        return;
    }
    if (trace)
        trace->read(chunk, protocol::describeReply(*reply));
}

// A whole frame where one is owed: the late reply of the oldest owed request
// whose reply it can be, those before it lost, unless its bytes show that it
// answers this exchange's request, or none. True when it is this exchange's reply.
bool BoardLink::sortOwedFrame(QByteArray *reply, QByteArray *takenBack)
{
    const QByteArray frame = std::exchange(owedBytes, {});
    learnMeasurementStatus(frame);
    qsizetype answered = 0;
    while (answered < owed.size() && fit(frame, owed.at(answered).command) == Fit::No)
        ++answered;
    const Fit ownFit = currentCommand < 0 ? Fit::No : fit(frame, currentCommand);
    lateAfterAll(takenBack);
    // The first frame since the open, to a greeting: whichever greeting it
    // answers, the board woke up for it and they are all answered alike.
    // The greeting under way is owed its own.
    const bool wakeUp = !heardFrame && currentCommand == CMD_INIT && ownFit == Fit::Yes;
    heardFrame = true;
    if (wakeUp || (answered == owed.size() && ownFit == Fit::Yes)) {
        if (wakeUp)
            owed.removeFirst();
        else
            owed.clear(); // answered in order, so those before it are lost
        owedToo = wakeUp;
        *reply = frame;
        if (trace)
            trace->read(frame, protocol::describeReply(frame));
        return true;
    }
    if (currentCommand >= 0)
        lastAttempt.lateBytes += frame.size();
    if (answered == owed.size()) {
        // Nobody's: a reply from before what the link still waits for.
        noteOtherStatus(frame);
        tookLate(frame, QStringLiteral("nikogo"));
        return false;
    }
    const Owed head = owed.at(answered);
    const Fit owedFit = fit(frame, head.command);
    owed.remove(0, answered + 1);
    // Bytes that fit this request no worse than the owed one may be its
    // reply, as the owed ones may have been lost: so they are when nothing
    // else comes, on a board that has not shown that it answers late. Before
    // a measurement has shown the status a board's measurements carry, one
    // with another reply's status is that reply's, late.
    const bool mayBeOwn = ownFit != Fit::No && ownFit >= owedFit;
    if (mayBeOwn && !answersLate) {
        *takenBack = frame; // counted late only if something else comes
        return false;
    }
    // Given to the owed request only because no measurement has shown yet
    // what the board's look like, on a board that has answered in step, it
    // does not show that the board answers late.
    const bool unlearned = ownFit != Fit::No && currentCommand == CMD_MEASURE &&
                           measurementStatus < 0 && answeredInStep;
    tookLate(frame, commandName(head.command), {}, !unlearned);
    return false;
}

// A good frame with a status that no other reply uses is some measurement's
// reply, whichever it answers: it shows the status the board's carry.
void BoardLink::learnMeasurementStatus(const QByteArray &frame)
{
    const unsigned char status = protocol::status(frame);
    if (measurementStatus >= 0 || !protocol::checksumOk(frame) || status == ST_SERVO_OK ||
        status == ST_INIT_OK || status == ST_RETRY)
        return;
    measurementStatus = status;
    measurementSumOk = true;
}

// A good frame of another command's that came instead of a reply, for the
// reason the exchange gives.
void BoardLink::noteOtherStatus(const QByteArray &frame)
{
    if (currentCommand >= 0 && protocol::checksumOk(frame))
        lastAttempt.otherStatus = protocol::status(frame);
}

// Something came after a frame given back: it was the owed request's after all.
void BoardLink::lateAfterAll(QByteArray *takenBack)
{
    if (!takenBack->isEmpty())
        tookLate(std::exchange(*takenBack, {}), QStringLiteral("zapytania przed nim"));
}

// A late reply, or its last piece, or a frame nobody was owed: counted and
// traced; `shown` when it can be nothing else, and so shows that the board
// answers late.
void BoardLink::tookLate(const QByteArray &bytes, const QString &whose, const QByteArray &frame,
                         bool shown)
{
    ++late;
    answersLate = answersLate || shown;
    traceLate(bytes, whose, frame.isEmpty() ? bytes : frame);
}

void BoardLink::traceLate(const QByteArray &bytes, const QString &whose, const QByteArray &frame)
{
    if (!trace)
        return;
    QString verdict = QStringLiteral("po czasie, do %1").arg(whose);
    if (frame.size() == protocol::ReplySize)
        verdict += QStringLiteral("; ") + protocol::describeReply(frame);
    trace->read(bytes, verdict);
}

// A reply owed for longer than a board may take will not come.
void BoardLink::expireOwed()
{
    const qint64 now = sinceOpen.elapsed();
    while (!owed.isEmpty() && now - owed.first().sentMs > LateReplyLimitMs) {
        if (!owedBytes.isEmpty())
            traceLate(std::exchange(owedBytes, {}), commandName(owed.first().command));
        owed.removeFirst();
    }
}

// Whether a whole frame can be the reply to a command, by its bytes: a good
// checksum with another command's success status never is, nor one with the
// status the board's measurements have shown. Until the board has answered a
// measurement in step, its measurements may carry any status.
BoardLink::Fit BoardLink::fit(const QByteArray &frame, int command) const
{
    const bool sumOk = protocol::checksumOk(frame);
    const unsigned char status = protocol::status(frame);
    if (sumOk && status == ST_RETRY)
        return Fit::Maybe;
    const bool known = measurementStatus >= 0;
    const bool likeMeasurement =
        known && sumOk == measurementSumOk && (!sumOk || status == measurementStatus);
    if (command == CMD_MEASURE) {
        if (likeMeasurement)
            return Fit::Yes;
        if (known && sumOk && (status == ST_SERVO_OK || status == ST_INIT_OK))
            return Fit::No;
        return Fit::Maybe;
    }
    const unsigned char success = command == CMD_SERVO ? ST_SERVO_OK : ST_INIT_OK;
    const unsigned char other = command == CMD_SERVO ? ST_INIT_OK : ST_SERVO_OK;
    if (sumOk && status == success)
        return Fit::Yes;
    if (sumOk && (status == other || likeMeasurement))
        return Fit::No;
    return Fit::Maybe;
}

bool BoardLink::acknowledgedExchange(unsigned char command, unsigned char argument,
                                     unsigned char successStatus, QByteArray *reply)
{
    return exchange(command, argument, successStatus, reply,
                    QDeadlineTimer(QDeadlineTimer::Forever));
}

bool BoardLink::exchange(unsigned char command, unsigned char argument, unsigned char successStatus,
                         QByteArray *reply, const QDeadlineTimer &deadline)
{
    QList<Attempt> attempts;
    int requestsLeft = MaxRequests;
    bool checksumOk = false;
    unsigned char status = 0;
    do {
        --requestsLeft;
        send(command, argument);
        *reply = receiveUntil(deadline);
        attempts << lastAttempt;
        checksumOk = protocol::checksumOk(*reply);
        status = protocol::status(*reply);
    } while ((!checksumOk || status == ST_RETRY) && requestsLeft > 0 && !reply->isEmpty());
    const bool succeeded = status == successStatus && checksumOk && requestsLeft > 0;
    lastFailure = succeeded ? Failure{} : judge(attempts, successStatus);
    return succeeded;
}

// Nothing at all from the board since the port opened, and the boot wait not over.
bool BoardLink::stillBooting() const
{
    return port->isOpen() && !heard && sinceOpen.isValid() && sinceOpen.elapsed() < bootWaitMs;
}

bool BoardLink::cancelRequested()
{
    cancelled = cancelled || (cancelCheck && cancelCheck());
    return cancelled;
}

QVersionNumber BoardLink::initialise()
{
    cancelled = false;
    greeting = true;
    const auto greeted = qScopeGuard([this] { greeting = false; });
    start = {};
    QByteArray reply;
    bool answered = acknowledgedExchange(CMD_INIT, 0, ST_INIT_OK, &reply);
    int greetings = 1;
    while (!answered && !cancelled && stillBooting() && !cancelRequested()) {
        answered = exchange(CMD_INIT, 0, ST_INIT_OK, &reply,
                            QDeadlineTimer(bootWaitMs - sinceOpen.elapsed()));
        ++greetings;
    }
    // A greeting cut short by the end of the boot wait is followed by one
    // more then, with a window of its own: a board that wakes just before the
    // end hears it.
    if (!answered && !cancelled && deadlineReached && port->isOpen() && !heard) {
        answered = exchange(CMD_INIT, 0, ST_INIT_OK, &reply, QDeadlineTimer(ReplyWindowMs));
        ++greetings;
    }
    if (answered) {
        start = {protocol::restartFlags(reply), protocol::greetingsBefore(reply)};
        return QVersionNumber(protocol::versionMajor(reply), protocol::versionMinor(reply));
    }
    if (cancelled)
        lastFailure = Failure{Failure::Kind::Cancelled};
    else if (greetings > 1 && !heard)
        lastFailure = Failure{Failure::Kind::SilentSinceOpen, bootWaitMs};
    return {};
}

// What the attempts of a failed exchange saw; a success status of 0 is a
// measurement's, which only a short reply or ST_RETRY fails.
BoardLink::Failure BoardLink::judge(const QList<Attempt> &attempts, unsigned char successStatus)
{
    const auto every = [&](auto test) {
        return std::all_of(attempts.begin(), attempts.end(), test);
    };
    const auto retry = [](const Attempt &a) { return a.checksumOk && a.status == ST_RETRY; };
    const auto corrupt = [](const Attempt &a) {
        return a.size == protocol::ReplySize && !a.checksumOk;
    };
    const Attempt &last = attempts.last();
    const int tries = int(attempts.size());
    using Kind = Failure::Kind;
    if (last.size == 0 && last.portClosed)
        return {Kind::PortClosed};
    if (last.size == 0 && last.otherStatus >= 0 && successStatus != 0)
        return {Kind::UnexpectedStatus, 0, 0, 0, 0, static_cast<unsigned char>(last.otherStatus),
                successStatus};
    if (last.size == 0 && last.lateBytes > 0)
        return {Kind::LateReply, ReplyWindowMs, last.lateBytes};
    if (last.size == 0)
        return {Kind::NoBytes};
    if (last.size < protocol::ReplySize)
        return {Kind::ShortReply, 0, last.size};
    if (tries > 1 && every(corrupt))
        return {Kind::BadChecksumEach, 0, 0, tries};
    if (tries > 1 && every(retry))
        return {Kind::RetryEach, 0, 0, tries};
    if (retry(last))
        return {Kind::Retry};
    if (successStatus == 0)
        return {};
    if (corrupt(last))
        return {Kind::BadChecksum};
    if (last.status != successStatus)
        return {Kind::UnexpectedStatus, 0, 0, 0, 0, last.status, successStatus};
    return {Kind::AnsweredTooLate, 0, 0, tries, MaxRequests - 1};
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
