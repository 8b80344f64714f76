// SPDX-License-Identifier: MIT
#ifndef SIGNALWATCHER_H
#define SIGNALWATCHER_H

#include <QList>
#include <QObject>

#include <csignal>

class QSocketNotifier;

// Turns POSIX signals into a Qt signal delivered by the event loop, so that
// the program can shut down with ordinary code. The handler only writes the
// signal's number to a socket pair; everything else happens in received().
// One watcher at a time; the earlier handlers come back when it is destroyed.
class SignalWatcher : public QObject
{
    Q_OBJECT

public:
    explicit SignalWatcher(const QList<int> &signalNumbers = {SIGINT, SIGTERM, SIGHUP},
                           QObject *parent = nullptr);
    ~SignalWatcher() override;

    // The first signal caught by the watcher there is, or 0; it stays set
    // after received() has delivered it. For code that holds up the event
    // loop, or runs inside it, and must not hold up a stop.
    static int caughtSignal();

signals:
    void received(int signalNumber);

private:
    void readPending();

    struct Saved
    {
        int number;
        struct sigaction action;
    };
    QList<Saved> saved;
    QSocketNotifier *notifier = nullptr;
};

#endif // SIGNALWATCHER_H
