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
    static QString requestNotSent();
    static QString traceFailed(const QString &reason);
};

#endif // LINKMESSAGES_H
