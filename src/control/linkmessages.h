// SPDX-License-Identifier: MIT
#ifndef LINKMESSAGES_H
#define LINKMESSAGES_H

#include "boardlink.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// What the board link reports, in the user's words: the one place they are
// made, for the window, sonarscan and any other caller alike (translations.h
// says how a program gets them in its user's language).
class LinkMessages
{
    Q_DECLARE_TR_FUNCTIONS(LinkMessages)

public:
    // The line saying why an exchange failed ("Powod: ..."); empty for none.
    static QString reason(const BoardLink::Failure &failure);
    // Why the device did not open, and what to do about a refused access;
    // nothing for a device that opened.
    static QStringList openFailure(const BoardLink::OpenResult &result);
    // What is wrong with a network address ("tcp://pi: ..."); empty for none.
    static QString addressProblem(const NetworkAddress::Problem &problem);
    // The same of a port name: empty for a usable address and any device.
    static QString addressProblem(const QString &portName);
    // What the far end of a network address refused.
    static QString refusal(const LinkTransport::Refusal &refusal);
    // The board restarted for the reasons in `flags`, its reset flags
    // (protocol::RestartExternal ...): "Plytka uruchomila sie ponownie: ...".
    static QString restarted(int flags);
    static QString requestNotSent();
    static QString traceFailed(const QString &fileName, int error);
};

#endif // LINKMESSAGES_H
