// SPDX-License-Identifier: MIT
#include "boardemulator.h"

#include "protocol.h"
#include "scene.h"
#include "viewscale.h"
#include "wiretrace.h"

#include <QByteArrayView>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <pty.h>
#include <random>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

struct BoardEmulator::Private
{
    bool open();
    void hangUp();
    void shutdown();
    bool fail(const char *call);

    void serve();
    void deviceOpened(QByteArray &pending);
    QList<QByteArray> takeRequests(QByteArray &pending);
    void traceRead(QByteArrayView chunk, const QList<QByteArray> &requests, bool deaf);
    bool answer(const QByteArray &request);
    QByteArray execute(const QByteArray &request);
    int noisy(int raw);
    FaultSpec takeFault(unsigned char command);

    bool send(QByteArrayView bytes);
    bool sendDue();
    int untilDue() const;
    bool sendSplit(const QByteArray &reply, const FaultSpec &fault);
    void countReply();
    bool writeAll(QByteArrayView bytes);
    bool waitFor(int fd, short events, int timeoutMs);
    bool pause(int ms);
    bool lose(int percent);

    // Guards the pty and the thread against concurrent start() and stop().
    std::mutex lifecycle;
    std::thread thread;
    std::atomic<bool> serving{false};
    int master = -1;
    // Held open for the emulator's lifetime: while any slave descriptor is open,
    // the master never reads EIO when the program closes or reopens the port.
    int slave = -1;
    // Made readable once by stop() and never drained, so every later poll wakes.
    int wake = -1;
    // Tells of every open of the device, which resets a board with a boot delay.
    int opens = -1;
    std::chrono::steady_clock::time_point bootEnds;

    // Serialises replies and inject() so that their bytes never interleave.
    std::mutex writeMutex;

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    QString portName;
    QString errorString;
    unsigned char major = 1;
    unsigned char minor = 0;
    RangeModel rangeModel = [](int) { return std::pair(5000, 5000); };
    FaultSpec fault;
    int faultSeen = 0; // replies the current fault has applied to
    WireTrace *trace = nullptr;
    int bootDelayMs = 0;
    QByteArray resetGlitch;
    double noiseCounts = 0;
    unsigned char measurementStatus = CMD_MEASURE;
    bool measurementChecksum = true;
    int servoTimeMs = 0;
    int measureTimeMs = 0;
    int latencyMs = 0;
    // Replies held back by the latency, oldest first; the serving thread's own.
    std::deque<std::pair<std::chrono::steady_clock::time_point, QByteArray>> delayed;
    // The latest requests, and how many came since the log was cleared: a
    // board left answering for days keeps no more than the latest few.
    QList<QByteArray> requests;
    qint64 requestsReceived = 0;
    int replies = 0;
    int angle = 90;

    // Drawn from under the mutex; the noise apart from the drops, so that a
    // seeded noise is the same whatever is lost.
    std::minstd_rand random{std::random_device{}()};
    std::mt19937 noise{1};
};

static void closeFd(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

bool BoardEmulator::Private::fail(const char *call)
{
    const QString reason = QLatin1String(call) + QLatin1String(": ") + qt_error_string(errno);
    std::lock_guard lock(mutex);
    errorString = reason;
    return false;
}

bool BoardEmulator::Private::open()
{
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) < 0)
        return fail("openpty");
    // The slave must not echo our replies back to us before the program has
    // opened it and set its own line settings.
    termios settings{};
    if (::tcgetattr(slave, &settings) < 0)
        return fail("tcgetattr");
    ::cfmakeraw(&settings);
    ::cfsetspeed(&settings, B57600);
    if (::tcsetattr(slave, TCSANOW, &settings) < 0)
        return fail("tcsetattr");
    // Non-blocking, so that a reader who never reads cannot wedge stop().
    if (::fcntl(master, F_SETFL, O_NONBLOCK) < 0 || ::fcntl(master, F_SETFD, FD_CLOEXEC) < 0 ||
        ::fcntl(slave, F_SETFD, FD_CLOEXEC) < 0)
        return fail("fcntl");
    char name[128];
    if (::ptsname_r(master, name, sizeof name) != 0)
        return fail("ptsname_r");
    wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0)
        return fail("eventfd");
    // Our own descriptor is open already, so only the program's opens are told.
    opens = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (opens < 0 || ::inotify_add_watch(opens, name, IN_OPEN) < 0)
        return fail("inotify");
    std::lock_guard lock(mutex);
    portName = QString::fromLocal8Bit(name);
    errorString.clear();
    return true;
}

// Ends the serving thread first, so that no poll or write is left on a
// descriptor that closes under it.
void BoardEmulator::Private::hangUp()
{
    // A signal caught just then must not leave the thread unwoken and the join
    // waiting for ever.
    if (wake >= 0) {
        const std::uint64_t one = 1;
        while (::write(wake, &one, sizeof one) < 0 && errno == EINTR) {
        }
    }
    if (thread.joinable())
        thread.join();
    std::lock_guard writeLock(writeMutex);
    closeFd(master);
    closeFd(slave);
    closeFd(opens);
    serving = false;
}

void BoardEmulator::Private::shutdown()
{
    hangUp();
    closeFd(wake);
    std::lock_guard lock(mutex);
    portName.clear();
}

// Returns false once stop() has been asked for (or the wait failed), true when
// fd is ready for events; a time-out of -1 waits without limit.
bool BoardEmulator::Private::waitFor(int fd, short events, int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    pollfd fds[2] = {{wake, POLLIN, 0}, {fd, events, 0}};
    const nfds_t count = fd < 0 ? 1 : 2;
    for (;;) {
        int left = -1;
        if (timeoutMs >= 0) {
            const auto remaining = deadline - Clock::now();
            left = int(std::chrono::ceil<std::chrono::milliseconds>(remaining).count());
            left = left < 0 ? 0 : left;
        }
        const int ready = ::poll(fds, count, left);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0 || fds[0].revents != 0)
            return false;
        return true;
    }
}

// Sleeps that stop() cuts short; false if it did.
bool BoardEmulator::Private::pause(int ms)
{
    return waitFor(-1, 0, ms < 0 ? 0 : ms);
}

bool BoardEmulator::Private::lose(int percent)
{
    std::lock_guard lock(mutex);
    return std::uniform_int_distribution(0, 99)(random) < percent;
}

void BoardEmulator::Private::serve()
{
    QByteArray pending;
    char chunk[256];
    pollfd fds[3] = {{wake, POLLIN, 0}, {opens, POLLIN, 0}, {master, POLLIN, 0}};
    for (;;) {
        if (::poll(fds, 3, untilDue()) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[0].revents != 0 || !sendDue())
            break;
        // Heard before the bytes: the program opens the device before it writes.
        if (fds[1].revents != 0)
            deviceOpened(pending);
        if (fds[2].revents == 0)
            continue;
        const ssize_t n = ::read(master, chunk, sizeof chunk);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (n <= 0)
            break;
        const QByteArrayView bytes(chunk, n);
        if (std::chrono::steady_clock::now() < bootEnds) {
            traceRead(bytes, {}, true);
            continue;
        }
        pending.append(bytes);
        const QList<QByteArray> requests = takeRequests(pending);
        traceRead(bytes, requests, false);
        if (!std::all_of(requests.begin(), requests.end(),
                         [this](const QByteArray &request) { return answer(request); }))
            break;
    }
    serving = false;
}

void BoardEmulator::Private::traceRead(QByteArrayView chunk, const QList<QByteArray> &requests,
                                       bool deaf)
{
    std::unique_lock lock(mutex);
    WireTrace *const to = trace;
    lock.unlock();
    if (!to)
        return;
    QStringList verdicts;
    for (const QByteArray &request : requests)
        verdicts << protocol::describeRequest(request);
    to->read(chunk, deaf ? QStringLiteral("nie slyszane, plytka sie uruchamia")
                         : verdicts.join(QStringLiteral("; ")));
}

// An open of the device restarts a board with a boot delay: what it had heard
// of a request is gone, and it hears nothing until it has booted.
void BoardEmulator::Private::deviceOpened(QByteArray &pending)
{
    char events[4096];
    while (::read(opens, events, sizeof events) > 0) {
    }
    int delayMs = 0;
    QByteArray glitch;
    WireTrace *to = nullptr;
    {
        std::lock_guard lock(mutex);
        delayMs = bootDelayMs;
        glitch = resetGlitch;
        to = trace;
        if (to)
            to->opened(portName);
    }
    const auto opened = std::chrono::steady_clock::now();
    if (!glitch.isEmpty() && pause(5))
        writeAll(glitch);
    if (delayMs <= 0)
        return;
    pending.clear();
    bootEnds = opened + std::chrono::milliseconds(delayMs);
}

// Like the board, it hunts for the start byte and treats the next four bytes
// as a request whatever they hold.
QList<QByteArray> BoardEmulator::Private::takeRequests(QByteArray &pending)
{
    QList<QByteArray> taken;
    for (;;) {
        const qsizetype start = pending.indexOf(char(FRAME_START));
        pending.remove(0, start < 0 ? pending.size() : start);
        if (pending.size() < protocol::RequestSize)
            return taken;
        taken << pending.left(protocol::RequestSize);
        pending.remove(0, protocol::RequestSize);
    }
}

// Milliseconds until the next held-back reply is due; -1: none held.
int BoardEmulator::Private::untilDue() const
{
    if (delayed.empty())
        return -1;
    const auto left = delayed.front().first - std::chrono::steady_clock::now();
    return int(qMax<qint64>(0, std::chrono::ceil<std::chrono::milliseconds>(left).count()));
}

bool BoardEmulator::Private::sendDue()
{
    while (!delayed.empty() && delayed.front().first <= std::chrono::steady_clock::now()) {
        const QByteArray reply = delayed.front().second;
        delayed.pop_front();
        if (!writeAll(reply))
            return false;
        countReply();
    }
    return true;
}

// Faults only disturb the reply: the command itself has already taken effect,
// as when a board's answer is lost or mangled on the line.
bool BoardEmulator::Private::answer(const QByteArray &request)
{
    QByteArray reply = execute(request);
    const unsigned char command = quint8(request.at(1));
    int busyMs = 0;
    {
        std::lock_guard lock(mutex);
        busyMs = command == CMD_SERVO ? servoTimeMs : command == CMD_MEASURE ? measureTimeMs : 0;
    }
    if (busyMs > 0 && !pause(busyMs))
        return false;
    const FaultSpec fault = takeFault(command);
    switch (fault.kind) {
    case Fault::None:
        break;
    case Fault::Silent:
        return true;
    case Fault::Retry:
        reply = protocol::reply(ST_RETRY);
        break;
    case Fault::BadChecksum:
        reply[protocol::ReplySize - 1] = char(reply.at(protocol::ReplySize - 1) ^ 0x01);
        break;
    case Fault::Split:
        return sendSplit(reply, fault);
    case Fault::Late:
        if (!pause(fault.delayMs))
            return false;
        break;
    case Fault::Garbage:
        reply.prepend(fault.garbage);
        break;
    case Fault::Fixed:
        reply = fault.frame;
        break;
    case Fault::Drop:
        if (lose(fault.dropPercent))
            return true;
        break;
    case Fault::FlipBit:
        if (fault.flipByte >= 0 && fault.flipByte < reply.size())
            reply[fault.flipByte] = char(reply.at(fault.flipByte) ^ fault.flipMask);
        break;
    case Fault::NoChecksum:
        reply[1] = 0;
        reply[protocol::ReplySize - 1] = 0;
        break;
    }
    return send(reply);
}

QByteArray BoardEmulator::Private::execute(const QByteArray &request)
{
    std::unique_lock lock(mutex);
    requests.append(request);
    if (requests.size() > RequestsKept)
        requests.removeFirst();
    ++requestsReceived;
    changed.notify_all();
    const unsigned char command = request.at(1);
    const unsigned char argument = request.at(2);
    // A request garbled on the line, or one the board does not know, is not
    // carried out; the board asks for it again instead.
    if (request != protocol::request(command, argument))
        return protocol::reply(ST_RETRY);
    switch (command) {
    case CMD_SERVO:
        angle = argument;
        return protocol::reply(ST_SERVO_OK);
    case CMD_INIT:
        return protocol::initReply(major, minor);
    case CMD_MEASURE: {
        // Called unlocked, so that a model may itself ask the emulator things.
        const RangeModel model = rangeModel;
        const int at = angle;
        lock.unlock();
        const auto [left, right] = model(at);
        lock.lock();
        QByteArray reply = protocol::measureReply(noisy(left), noisy(right));
        reply[1] = char(measurementStatus);
        reply[protocol::ReplySize - 1] =
            char(measurementChecksum ? protocol::crc8(QByteArrayView(reply).sliced(1, 5)) : 0);
        return reply;
    }
    default:
        return protocol::reply(ST_RETRY);
    }
}

// A range with no echo stays one; a noisy echo never reads as "no echo".
int BoardEmulator::Private::noisy(int raw)
{
    if (noiseCounts <= 0 || raw >= RAW_OUT_OF_RANGE)
        return raw;
    const double value = raw + std::normal_distribution<double>(0, noiseCounts)(noise);
    return int(qBound(0.0, std::round(value), double(RAW_OUT_OF_RANGE - 1)));
}

BoardEmulator::FaultSpec BoardEmulator::Private::takeFault(unsigned char command)
{
    std::lock_guard lock(mutex);
    const bool applies = fault.command == 0 || fault.command == command;
    // A board that fills no checksum still answers the other commands properly.
    const bool measurement = fault.kind != Fault::NoChecksum || command == CMD_MEASURE;
    if (fault.count == 0 || !applies || !measurement)
        return FaultSpec{};
    if (fault.after > 0) {
        --fault.after;
        return FaultSpec{};
    }
    FaultSpec current = fault;
    if (fault.count > 0 && --fault.count == 0)
        fault = FaultSpec{};
    ++faultSeen;
    if (current.kind == Fault::FlipBit && (current.every <= 0 || faultSeen % current.every != 0))
        return FaultSpec{};
    return current;
}

bool BoardEmulator::Private::send(QByteArrayView bytes)
{
    int latency = 0;
    {
        std::lock_guard lock(mutex);
        latency = latencyMs;
    }
    if (latency > 0) {
        delayed.emplace_back(std::chrono::steady_clock::now() + std::chrono::milliseconds(latency),
                             bytes.toByteArray());
        return true;
    }
    if (!writeAll(bytes))
        return false;
    countReply();
    return true;
}

bool BoardEmulator::Private::sendSplit(const QByteArray &reply, const FaultSpec &fault)
{
    const qsizetype at = qBound(qsizetype(0), qsizetype(fault.splitAt), reply.size());
    const QByteArrayView bytes(reply);
    return writeAll(bytes.first(at)) && pause(fault.pauseMs) && send(bytes.sliced(at));
}

void BoardEmulator::Private::countReply()
{
    std::lock_guard lock(mutex);
    ++replies;
    changed.notify_all();
}

// Loops over short writes: the pty takes only as much as its buffer has room for.
bool BoardEmulator::Private::writeAll(QByteArrayView bytes)
{
    std::lock_guard lock(writeMutex);
    {
        std::lock_guard traceLock(mutex);
        if (trace && master >= 0)
            trace->wrote(bytes, protocol::describeReply(bytes.toByteArray()));
    }
    while (master >= 0 && !bytes.isEmpty()) {
        const ssize_t n = ::write(master, bytes.data(), size_t(bytes.size()));
        if (n > 0)
            bytes = bytes.sliced(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else if (n < 0 && errno != EAGAIN)
            return false;
        else if (!waitFor(master, POLLOUT, -1))
            return false;
    }
    return bytes.isEmpty();
}

BoardEmulator::BoardEmulator() : d(std::make_unique<Private>()) {}

BoardEmulator::~BoardEmulator()
{
    stop();
}

bool BoardEmulator::start()
{
    std::lock_guard control(d->lifecycle);
    if (d->serving)
        return true;
    // Reaps a thread that ended on a line error, before opening a fresh pty.
    d->shutdown();
    if (!d->open()) {
        d->shutdown();
        return false;
    }
    d->serving = true;
    d->thread = std::thread(&Private::serve, d.get());
    return true;
}

void BoardEmulator::stop()
{
    std::lock_guard control(d->lifecycle);
    d->shutdown();
}

void BoardEmulator::vanish()
{
    std::lock_guard control(d->lifecycle);
    d->hangUp();
}

bool BoardEmulator::isRunning() const
{
    return d->serving;
}

QString BoardEmulator::portName() const
{
    std::lock_guard lock(d->mutex);
    return d->portName;
}

QString BoardEmulator::errorString() const
{
    std::lock_guard lock(d->mutex);
    return d->errorString;
}

void BoardEmulator::setFirmwareVersion(unsigned char major, unsigned char minor)
{
    std::lock_guard lock(d->mutex);
    d->major = major;
    d->minor = minor;
}

void BoardEmulator::setRangeModel(RangeModel model)
{
    std::lock_guard lock(d->mutex);
    d->rangeModel = std::move(model);
}

void BoardEmulator::setScene(const Scene &scene)
{
    setRangeModel([scene](int angle) { return scene.ranges(angle); });
}

void BoardEmulator::setFault(const FaultSpec &fault)
{
    std::lock_guard lock(d->mutex);
    d->fault = fault;
    d->faultSeen = 0;
}

void BoardEmulator::setFault(Fault kind, int count)
{
    FaultSpec fault;
    fault.kind = kind;
    fault.count = count;
    setFault(fault);
}

void BoardEmulator::setBootDelay(int ms)
{
    std::lock_guard lock(d->mutex);
    d->bootDelayMs = ms;
}

void BoardEmulator::setResetGlitch(const QByteArray &bytes)
{
    std::lock_guard lock(d->mutex);
    d->resetGlitch = bytes;
}

void BoardEmulator::setTrace(WireTrace *trace)
{
    std::lock_guard lock(d->mutex);
    d->trace = trace;
}

void BoardEmulator::setRangeNoise(double spreadMm)
{
    std::lock_guard lock(d->mutex);
    d->noiseCounts = spreadMm / MmPerCount;
}

void BoardEmulator::setMeasurementStatus(unsigned char status, bool checksum)
{
    std::lock_guard lock(d->mutex);
    d->measurementStatus = status;
    d->measurementChecksum = checksum;
}

void BoardEmulator::setAnswerTimes(int servoMs, int measureMs)
{
    std::lock_guard lock(d->mutex);
    d->servoTimeMs = servoMs;
    d->measureTimeMs = measureMs;
}

void BoardEmulator::setReplyLatency(int ms)
{
    std::lock_guard lock(d->mutex);
    d->latencyMs = ms;
}

void BoardEmulator::setSeed(quint32 seed)
{
    std::lock_guard lock(d->mutex);
    d->noise.seed(seed);
    d->random.seed(seed);
}

void BoardEmulator::inject(const QByteArray &bytes)
{
    d->writeAll(bytes);
}

qint64 BoardEmulator::requestCount() const
{
    std::lock_guard lock(d->mutex);
    return d->requestsReceived;
}

QList<QByteArray> BoardEmulator::requests() const
{
    std::lock_guard lock(d->mutex);
    return d->requests;
}

void BoardEmulator::clearRequests()
{
    std::lock_guard lock(d->mutex);
    d->requests.clear();
    d->requestsReceived = 0;
}

bool BoardEmulator::waitForRequests(int n, int timeoutMs) const
{
    std::unique_lock lock(d->mutex);
    return d->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                               [this, n] { return d->requestsReceived >= n; });
}

int BoardEmulator::repliesSent() const
{
    std::lock_guard lock(d->mutex);
    return d->replies;
}

bool BoardEmulator::waitForReplies(int n, int timeoutMs) const
{
    std::unique_lock lock(d->mutex);
    return d->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                               [this, n] { return d->replies >= n; });
}

int BoardEmulator::servoAngle() const
{
    std::lock_guard lock(d->mutex);
    return d->angle;
}
