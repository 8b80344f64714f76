// SPDX-License-Identifier: MIT
#include "addressactions.h"

#include "boardlink.h"
#include "linkmessages.h"

#include <QInputDialog>

namespace {

// Offers the remembered network addresses in a dialog, checks the answer and passes an accepted
// one on through chosen. ask() ends in connectTo(), so a typed address and one handed in from
// outside meet the same check. Both setRecent() and connectTo() keep the list free of duplicates
// and at most Remembered long.
bool isAddress(const QString &text)
{
    return text.contains(QLatin1String("://")) && !BoardLink::addressProblem(text).found();
}

QString askWithInputDialog(QWidget *parent, const QString &title, const QString &label,
                           const QStringList &items)
{
    bool ok = false;
    const QString text = QInputDialog::getItem(parent, title, label, items, 0, true, &ok);
    // Cancel and blank text both come back as an empty string, which ask() takes as no choice.
    return ok ? text.trimmed() : QString();
}

} // namespace

AddressActions::AddressActions(QWidget *window)
    : QObject(window), window(window), dialog(askWithInputDialog)
{
}

void AddressActions::setDialog(AddressDialog replacement)
{
    dialog = std::move(replacement);
}

void AddressActions::setRecent(const QStringList &addresses)
{
    used.clear();
    for (const QString &address : addresses) {
        if (isAddress(address) && !used.contains(address) && used.size() < Remembered)
            used << address;
    }
}

void AddressActions::ask()
{
    const QStringList offered = used.isEmpty() ? QStringList{QStringLiteral("tcp://")} : used;
    const QString address =
        dialog(window, tr("Polacz z adresem"),
               tr("Adres plytki w sieci: tcp://HOST:PORT albo rfc2217://HOST:PORT"), offered);
    if (!address.isEmpty())
        connectTo(address);
}

void AddressActions::connectTo(const QString &address)
{
    const QString problem = LinkMessages::addressProblem(address);
    // Text without "://" is refused even when no problem is reported for it; the fallback wording
    // below is for that case.
    if (!problem.isEmpty() || !address.contains(QLatin1String("://"))) {
        const QString why =
            problem.isEmpty()
                ? tr("%1: to nie adres tcp://HOST:PORT ani rfc2217://HOST:PORT").arg(address)
                : problem;
        emit message(tr("Powod: %1").arg(why));
        emit statusMessage(tr("Nie mozna otworzyc portu"));
        return;
    }
    // Removing it first moves a reused address to the front instead of listing it twice. With
    // eight remembered, a new ninth pushes out the last.
    used.removeAll(address);
    used.prepend(address);
    while (used.size() > Remembered)
        used.removeLast();
    emit chosen(address);
}
