// SPDX-License-Identifier: MIT
#ifndef NETWORKADDRESS_H
#define NETWORKADDRESS_H

#include <QString>

// A board reached over the network rather than on a serial device:
// "tcp://HOST:PORT", the line's bytes as they are (an ESP32 bridge, ser2net
// in raw mode), or "rfc2217://HOST:PORT", telnet carrying the line and its
// settings (ser2net's telnet(rfc2217) mode). HOST is a name, an IPv4 address
// or an IPv6 address in brackets.
struct NetworkAddress
{
    enum class Kind { None, RawTcp, Rfc2217 };

    Kind kind = Kind::None;
    QString host; // without the brackets of an IPv6 address
    quint16 port = 0;

    bool isNetwork() const { return kind != Kind::None; }

    // Whether name is meant as a network address at all: it has a scheme.
    static bool looksLikeAddress(const QString &name);
    // A device name that is not a network address gives Kind::None and no
    // error; one that is but cannot be used, the error saying what is wrong.
    static NetworkAddress parse(const QString &name, QString *error = nullptr);
};

#endif // NETWORKADDRESS_H
