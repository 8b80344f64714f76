// SPDX-License-Identifier: MIT
#include "linkmessages.h"

#include "protocol.h"

namespace {

// Turns the link's failure kinds, flags and numbers into translated text. The public methods are
// static and keep no state: they choose a sentence and fill in the numbers that go with it.
// openFailure() builds on addressProblem() and refusal(), which return bare fragments so that it
// can put "Powod:" in front. The source strings are the keys by which translations are found, so a
// change of wording needs the translations changed too.
QString hex(unsigned char byte)
{
    // toUpper() also raises the x, so replace() puts it back: 10 gives 0x0a, then 0X0A, then 0x0A.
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
        // The 7 is written into the text, so a change of the reply's length must be made here too.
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
    // With attempts 5 and counted 3, the text says that the right answer came only at request 5,
    // while the 3rd is the last that counts.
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
    // The most telling cause comes first: a known holder, then an unknown one, then a malformed
    // address. A holderPid of 0 or less falls through to the text without a PID.
    if (result.busy && result.holderPid > 0)
        return {tr("Powod: %1 jest uzywane przez inny program (PID %2)")
                    .arg(result.device)
                    .arg(result.holderPid)};
    if (result.busy)
        return {tr("Powod: %1 jest uzywane przez inny program").arg(result.device)};
    if (result.addressProblem.found())
        return {tr("Powod: %1").arg(addressProblem(result.addressProblem))};
    const bool refused = result.refusal.kind != LinkTransport::Refusal::Kind::None;
    // Both texts go in with one arg() call, so a %1 inside the device name or the reason is not
    // filled in again.
    QStringList lines = {
        tr("Powod: %1: %2").arg(result.device, refused ? refusal(result.refusal) : result.reason)};
    // One arg() fills both %1: the group dialout gives "grupy dialout (sudo usermod -aG dialout
    // $USER)".
    if (!result.permissionGroup.isEmpty())
        lines << tr("Dodaj uzytkownika do grupy %1 (sudo usermod -aG %1 $USER) i zaloguj sie "
                    "ponownie")
                     .arg(result.permissionGroup);
    return lines;
}

QString LinkMessages::addressProblem(const NetworkAddress::Problem &problem)
{
    using Kind = NetworkAddress::Problem::Kind;
    const QString &name = problem.address;
    switch (problem.kind) {
    case Kind::None:
        return {};
    case Kind::UnknownScheme:
        return tr("%1: nieznany rodzaj adresu %2:// (tcp:// albo rfc2217://)")
            .arg(name, problem.part);
    case Kind::UnclosedBracket:
        return tr("%1: brak ] po adresie IPv6").arg(name);
    case Kind::NotIpv6:
        return tr("%1: %2 nie jest adresem IPv6").arg(name, problem.part);
    case Kind::NoPortAfterIpv6:
        return tr("%1: brak :PORT po adresie").arg(name);
    case Kind::NoPort:
        return tr("%1: brak :PORT po nazwie hosta").arg(name);
    case Kind::UnbracketedIpv6:
        return tr("%1: adres IPv6 pisze sie w nawiasach, [::1]").arg(name);
    case Kind::BadHost:
        return tr("%1: \"%2\" nie jest nazwa hosta ani adresem").arg(name, problem.part);
    case Kind::BadPort:
        return tr("%1: port \"%2\" nie jest liczba od 1 do 65535").arg(name, problem.part);
    }
    return {};
}

QString LinkMessages::addressProblem(const QString &portName)
{
    return addressProblem(BoardLink::addressProblem(portName));
}

// `value` changes its meaning with the kind: milliseconds for NoConnection, the rate for BaudRate,
// the number of bits for DataBits. Only BaudRate reads `expected`, as the other settings wanted
// are fixed in the text.
QString LinkMessages::refusal(const LinkTransport::Refusal &refusal)
{
    using Kind = LinkTransport::Refusal::Kind;
    switch (refusal.kind) {
    case Kind::None:
        return {};
    case Kind::NoConnection:
        return tr("brak polaczenia w ciagu %1 ms").arg(refusal.value);
    case Kind::NoRfc2217:
        return tr("zdalny port odmawia RFC 2217 (COM-PORT-OPTION)");
    case Kind::NoBinaryMode:
        return tr("zdalny port odmawia trybu binarnego");
    case Kind::Rfc2217Unanswered:
        return tr("zdalny port nie odpowiedzial na RFC 2217");
    case Kind::SettingsUnconfirmed:
        return tr("zdalny port nie potwierdzil ustawien linii");
    case Kind::BaudRate:
        return tr("zdalny port ustawil %1 zamiast %2 bodow")
            .arg(refusal.value)
            .arg(refusal.expected);
    case Kind::DataBits:
        return tr("zdalny port ustawil %1 bitow danych zamiast 8").arg(refusal.value);
    case Kind::Parity:
        return tr("zdalny port nie ustawil braku parzystosci (%1)").arg(refusal.value);
    case Kind::StopBits:
        return tr("zdalny port nie ustawil 1 bitu stopu (%1)").arg(refusal.value);
    case Kind::FlowControl:
        return tr("zdalny port nie wylaczyl kontroli przeplywu (%1)").arg(refusal.value);
    }
    return {};
}

QString LinkMessages::restarted(int flags)
{
    QStringList causes;
    if (flags & protocol::RestartBrownOut)
        causes << tr("spadek napiecia zasilania (brown-out)");
    if (flags & protocol::RestartWatchdog)
        causes << tr("watchdog (oprogramowanie plytki przestalo odpowiadac)");
    if (flags & protocol::RestartExternal)
        causes << tr("sygnal RESET (przycisk albo otwarcie portu)");
    // Power-on counts as known, so it is not reported as an unknown flag, but it names no cause:
    // alone it would leave the list empty. ShotController::initialise() keeps no flags when
    // power-on is among them.
    const int known = protocol::RestartPowerOn | protocol::RestartExternal |
                      protocol::RestartBrownOut | protocol::RestartWatchdog;
    // The bits not named above go together into one hex byte, of which the cast keeps the low
    // eight.
    if (flags & ~known)
        causes << tr("nieznane flagi %1").arg(hex(static_cast<unsigned char>(flags & ~known)));
    return tr("Plytka uruchomila sie ponownie: %1").arg(causes.join(QLatin1String(", ")));
}

QString LinkMessages::requestNotSent()
{
    return tr("nie wyslano danych");
}

QString LinkMessages::traceFailed(const QString &fileName, int error)
{
    // With an error of 0 there is no system error to explain, so the text says that nothing was
    // written.
    const QString reason = error != 0 ? qt_error_string(error) : tr("nic nie zapisano");
    return tr("Nie mozna zapisac sladu %1").arg(QStringLiteral("%1: %2").arg(fileName, reason));
}
