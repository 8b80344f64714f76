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

    // What is wrong with a name meant as a network address, as a value: the
    // caller puts it into words for its user (LinkMessages).
    struct Problem
    {
        enum class Kind {
            None,            // none: it can be used, or it is no network address
            UnknownScheme,   // `part` is the scheme, neither tcp nor rfc2217
            UnclosedBracket, // an IPv6 address without its ]
            NotIpv6,         // `part`, in brackets, is no IPv6 address
            NoPortAfterIpv6, // nothing after the ]
            NoPort,          // no :PORT after the host name
            UnbracketedIpv6, // an IPv6 address without brackets
            BadHost,         // `part` is neither a host name nor an address
            BadPort,         // `part` (its first 20 characters) is no port 1 to 65535
        };
        Kind kind = Kind::None;
        QString address; // the name as given
        QString part;

        bool found() const { return kind != Kind::None; }
    };

    Kind kind = Kind::None;
    QString host; // without the brackets of an IPv6 address
    quint16 port = 0;

    bool isNetwork() const { return kind != Kind::None; }

    // Whether name is meant as a network address at all: it has a scheme.
    static bool looksLikeAddress(const QString &name);
    // A device name that is not a network address gives Kind::None and no
    // problem; one that is but cannot be used, the problem with it.
    static NetworkAddress parse(const QString &name, Problem *problem = nullptr);
};

#endif // NETWORKADDRESS_H
