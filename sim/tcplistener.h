// SPDX-License-Identifier: MIT
#ifndef TCPLISTENER_H
#define TCPLISTENER_H

#include <QString>

#include <thread>

// Serves an emulated board's pseudo-terminal over raw TCP, one client at a
// time, as a serial bridge on a WiFi board does: the device is opened when a
// client connects, so a board that resets on open does, and closed when it
// leaves. A second client meanwhile is dropped at once. Relays from a thread
// of its own, so that it needs no event loop.
class TcpListener
{
public:
    TcpListener() = default;
    ~TcpListener();

    TcpListener(const TcpListener &) = delete;
    TcpListener &operator=(const TcpListener &) = delete;

    // "[HOST:]PORT": HOST a name, an IPv4 address or a bracketed IPv6 one,
    // 127.0.0.1 when left out; PORT 0 takes any free port. False with the
    // reason in *error when the spec is wrong (*usage set) or cannot be bound.
    bool listen(const QString &spec, const QString &device, QString *error, bool *usage);
    // The address clients connect to, as the link names it: "tcp://127.0.0.1:2000".
    QString address() const { return boundAddress; }
    void stop();

private:
    void serve();
    bool relay(int from, int to);

    int listening = -1;
    int wake[2] = {-1, -1};
    QString device;
    QString boundAddress;
    std::thread thread;
};

#endif // TCPLISTENER_H
