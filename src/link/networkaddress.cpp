// SPDX-License-Identifier: MIT
#include "networkaddress.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QRegularExpression>

namespace {

NetworkAddress refuse(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return {};
}

} // namespace

bool NetworkAddress::looksLikeAddress(const QString &name)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    return scheme.match(name).hasMatch();
}

NetworkAddress NetworkAddress::parse(const QString &name, QString *error)
{
    if (error)
        error->clear();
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
        return refuse(error, QCoreApplication::translate(
                                 "NetworkAddress", "%1: nieznany rodzaj adresu %2:// (tcp:// albo "
                                                   "rfc2217://)")
                                 .arg(name, scheme));
    const QString rest = name.mid(schemeEnd + 3);
    qsizetype colon = -1;
    if (rest.startsWith(QLatin1Char('['))) {
        const qsizetype close = rest.indexOf(QLatin1Char(']'));
        if (close < 0)
            return refuse(
                error, QCoreApplication::translate("NetworkAddress", "%1: brak ] po adresie IPv6")
                           .arg(name));
        address.host = rest.mid(1, close - 1);
        if (QHostAddress(address.host).protocol() != QAbstractSocket::IPv6Protocol)
            return refuse(
                error, QCoreApplication::translate("NetworkAddress", "%1: %2 nie jest adresem IPv6")
                           .arg(name, address.host));
        if (rest.mid(close + 1, 1) != QLatin1String(":"))
            return refuse(error,
                          QCoreApplication::translate("NetworkAddress", "%1: brak :PORT po adresie")
                              .arg(name));
        colon = close + 1;
    } else {
        colon = rest.lastIndexOf(QLatin1Char(':'));
        if (colon < 0)
            return refuse(error, QCoreApplication::translate("NetworkAddress",
                                                             "%1: brak :PORT po nazwie hosta")
                                     .arg(name));
        address.host = rest.left(colon);
        if (address.host.contains(QLatin1Char(':')))
            return refuse(error,
                          QCoreApplication::translate("NetworkAddress",
                                                      "%1: adres IPv6 pisze sie w nawiasach, [::1]")
                              .arg(name));
        static const QRegularExpression hostName(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9.-]*)$"));
        if (!hostName.match(address.host).hasMatch())
            return refuse(error,
                          QCoreApplication::translate("NetworkAddress",
                                                      "%1: \"%2\" nie jest nazwa hosta ani adresem")
                              .arg(name, address.host));
    }
    const QString portText = rest.mid(colon + 1);
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    const int port = portText.toInt();
    if (!digits.match(portText).hasMatch() || port < 1 || port > 65535)
        return refuse(error, QCoreApplication::translate(
                                 "NetworkAddress", "%1: port \"%2\" nie jest liczba od 1 do 65535")
                                 .arg(name, portText.left(20)));
    address.port = quint16(port);
    return address;
}
