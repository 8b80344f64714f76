// SPDX-License-Identifier: MIT
#include "linkmessages.h"

namespace {

QString hex(unsigned char byte)
{
    return QStringLiteral("0x%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper().replace(1, 1, 'x');
}

} // namespace

QString LinkMessages::reason(const BoardLink::Failure &failure)
{
    using Kind = BoardLink::Failure::Kind;
    switch (failure.kind) {
    case Kind::None:
        return {};
    case Kind::Cancelled:
        return tr("Powod: przerwano");
    case Kind::SilentSinceOpen:
        return tr("Powod: plytka nie wyslala ani jednego bajtu w ciagu %1 ms od otwarcia portu")
            .arg(failure.ms);
    case Kind::PortClosed:
        return tr("Powod: port nie jest otwarty");
    case Kind::LateReply:
        return tr("Powod: odpowiedz przyszla po czasie (po %1 ms); bajty czekaly dopiero przy "
                  "nastepnym zapytaniu (%2)")
            .arg(failure.ms)
            .arg(failure.bytes);
    case Kind::NoBytes:
        return tr("Powod: plytka nie wyslala ani jednego bajtu");
    case Kind::ShortReply:
        return tr("Powod: odebrano %1 z 7 bajtow odpowiedzi").arg(failure.bytes);
    case Kind::BadChecksumEach:
        return tr("Powod: zla suma kontrolna przy kazdej z %1 prob").arg(failure.attempts);
    case Kind::RetryEach:
        return tr("Powod: plytka prosila o powtorzenie (ST_RETRY) przy kazdej z %1 prob")
            .arg(failure.attempts);
    case Kind::Retry:
        return tr("Powod: plytka prosila o powtorzenie (ST_RETRY)");
    case Kind::BadChecksum:
        return tr("Powod: zla suma kontrolna");
    case Kind::UnexpectedStatus:
        return tr("Powod: nieoczekiwany status %1 zamiast %2")
            .arg(hex(failure.status), hex(failure.expected));
    case Kind::AnsweredTooLate:
        return tr("Powod: poprawna odpowiedz dopiero na %1. zapytanie (liczy sie najwyzej %2.)")
            .arg(failure.attempts)
            .arg(failure.counted);
    }
    return {};
}

QStringList LinkMessages::openFailure(const BoardLink::OpenResult &result)
{
    if (result.opened)
        return {};
    if (result.busy && result.holderPid > 0)
        return {tr("Powod: %1 jest uzywane przez inny program (PID %2)")
                    .arg(result.device)
                    .arg(result.holderPid)};
    if (result.busy)
        return {tr("Powod: %1 jest uzywane przez inny program").arg(result.device)};
    QStringList lines = {tr("Powod: %1: %2").arg(result.device, result.reason)};
    if (!result.permissionGroup.isEmpty())
        lines << tr("Dodaj uzytkownika do grupy %1 (sudo usermod -aG %1 $USER) i zaloguj sie "
                    "ponownie")
                     .arg(result.permissionGroup);
    return lines;
}

QString LinkMessages::requestNotSent()
{
    return tr("nie wyslano danych");
}

QString LinkMessages::traceFailed(const QString &reason)
{
    return tr("Nie mozna zapisac sladu %1").arg(reason);
}
