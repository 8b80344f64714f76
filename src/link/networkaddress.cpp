// SPDX-License-Identifier: MIT
#include "networkaddress.h"

#include <QHostAddress>
#include <QRegularExpression>

namespace {

// Reports the problem, if the caller asked for it, and returns an empty address, so each failing
// branch of parse() can do both in one return statement.
NetworkAddress refuse(NetworkAddress::Problem *problem, const QString &name,
                      NetworkAddress::Problem::Kind kind, const QString &part = QString())
{
    if (problem)
        *problem = {kind, name, part};
    return {};
}

} // namespace

bool NetworkAddress::looksLikeAddress(const QString &name)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    return scheme.match(name).hasMatch();
}

NetworkAddress NetworkAddress::parse(const QString &name, Problem *problem)
{
    using Why = Problem::Kind;
    // Cleared before anything else, so a Problem used for an earlier name does not keep its old
    // finding.
    if (problem)
        *problem = {};
    if (!looksLikeAddress(name))
        return {};
    NetworkAddress address;
    const qsizetype schemeEnd = name.indexOf(QLatin1String("://"));
    const QString scheme = name.left(schemeEnd).toLower();
    if (scheme == QLatin1String("tcp") || scheme == QLatin1String("socket"))
        address.kind = Kind::RawTcp;
    else if (scheme == QLatin1String("rfc2217"))
        address.kind = Kind::Rfc2217;
    else
        return refuse(problem, name, Why::UnknownScheme, scheme);
    const QString rest = name.mid(schemeEnd + 3);
    qsizetype colon = -1;
    if (rest.startsWith(QLatin1Char('['))) {
        const qsizetype close = rest.indexOf(QLatin1Char(']'));
        if (close < 0)
            return refuse(problem, name, Why::UnclosedBracket);
        // For "[::1]:2000" the bracket closes at 4, so the host is the 3 characters "::1" and the
        // port starts at 6.
        address.host = rest.mid(1, close - 1);
        if (QHostAddress(address.host).protocol() != QAbstractSocket::IPv6Protocol)
            return refuse(problem, name, Why::NotIpv6, address.host);
        if (rest.mid(close + 1, 1) != QLatin1String(":"))
            return refuse(problem, name, Why::NoPortAfterIpv6);
        colon = close + 1;
    } else {
        // The last colon is taken, so "fe80::1:2000" leaves a host that still has colons, which is
        // refused below.
        colon = rest.lastIndexOf(QLatin1Char(':'));
        if (colon < 0)
            return refuse(problem, name, Why::NoPort);
        address.host = rest.left(colon);
        if (address.host.contains(QLatin1Char(':')))
            return refuse(problem, name, Why::UnbracketedIpv6);
        static const QRegularExpression hostName(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9.-]*)$"));
        if (!hostName.match(address.host).hasMatch())
            return refuse(problem, name, Why::BadHost, address.host);
    }
    const QString portText = rest.mid(colon + 1);
    // The pattern turns away what toInt() would accept, such as "+80"; five digits can still be
    // too large, hence the range check as well.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    const int port = portText.toInt();
    if (!digits.match(portText).hasMatch() || port < 1 || port > 65535)
        return refuse(problem, name, Why::BadPort, portText.left(20));
    address.port = quint16(port);
    return address;
}
