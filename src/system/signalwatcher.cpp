// SPDX-License-Identifier: MIT
#include "signalwatcher.h"

#include <QSocketNotifier>
#include <QtDebug>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// [0] is read by the event loop, [1] written by the handler.
int wakeFds[2] = {-1, -1};
// The first signal caught; it stays once delivered.
volatile std::sig_atomic_t firstCaught = 0;

extern "C" void writeSignalNumber(int number)
{
    // write() may change errno, which the interrupted code may be about to read.
    const int savedErrno = errno;
    if (firstCaught == 0)
        firstCaught = number;
    const unsigned char byte = static_cast<unsigned char>(number);
    // Non-blocking: when the pair is full, a wake-up is already pending.
    [[maybe_unused]] const ssize_t written = ::write(wakeFds[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

SignalWatcher::SignalWatcher(const QList<int> &signalNumbers, QObject *parent) : QObject(parent)
{
    Q_ASSERT_X(wakeFds[0] < 0, "SignalWatcher", "only one watcher at a time");
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, wakeFds) != 0) {
        // Without the pair the signals keep their default effect.
        qWarning("SignalWatcher: socketpair: %s", std::strerror(errno));
        wakeFds[0] = wakeFds[1] = -1;
        return;
    }
    notifier = new QSocketNotifier(wakeFds[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &SignalWatcher::readPending);

    // The handlers go in last: a signal caught before the pair exists would be written to
    // descriptor -1 and never delivered.
    struct sigaction action = {};
    action.sa_handler = writeSignalNumber;
    sigemptyset(&action.sa_mask);
    // Interrupted calls such as read() resume by themselves; poll() still fails with EINTR, which
    // lets waits look at caughtSignal().
    action.sa_flags = SA_RESTART;
    for (int number : signalNumbers) {
        Saved previous{number, {}};
        if (::sigaction(number, &action, &previous.action) == 0)
            saved.append(previous);
    }
}

SignalWatcher::~SignalWatcher()
{
    // Handlers go back before the pair is closed, or a late signal would write to a closed or
    // reused descriptor.
    for (const Saved &previous : std::as_const(saved))
        ::sigaction(previous.number, &previous.action, nullptr);
    firstCaught = 0;
    if (wakeFds[0] < 0)
        return;
    delete notifier;
    ::close(wakeFds[0]);
    ::close(wakeFds[1]);
    wakeFds[0] = wakeFds[1] = -1;
}

// Reads the handler's own flag, so a loop such as the one in FileAccess::writeFully() sees a stop
// while no events are processed.
int SignalWatcher::caughtSignal()
{
    return firstCaught;
}

void SignalWatcher::readPending()
{
    unsigned char numbers[16];
    ssize_t count;
    // The socket does not block, so the loop ends once it is empty. With 20 bytes waiting, reads
    // of 16 and 4 emit 20 signals in the order caught, and a third read finds nothing.
    while ((count = ::read(wakeFds[0], numbers, sizeof numbers)) > 0) {
        for (ssize_t i = 0; i < count; ++i)
            emit received(numbers[i]);
    }
}
