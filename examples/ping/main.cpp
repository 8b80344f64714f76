// SPDX-License-Identifier: MIT
// sonarping DEVICE: greets the sonar board on DEVICE, prints its firmware
// version, then takes one shot straight ahead with the window's rules. It
// speaks its user's language as the library does: its own texts are written
// in Polish, like the library's, and the translations the library carries
// hold them too.

#include <linkmessages.h>
#include <protocol.h>
#include <shotcontroller.h>
#include <translations.h>

#include <QCoreApplication>
#include <QTranslator>

#include <cstdio>

namespace {

// The program's own texts, in the translations' context "sonarping".
struct Ping
{
    Q_DECLARE_TR_FUNCTIONS(sonarping)
};

void say(FILE *to, const QString &text)
{
    std::fprintf(to, "%s\n", qPrintable(text));
}

void complain(const QString &text)
{
    say(stderr, QStringLiteral("sonarping: ") + text);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const auto translators = Translations::load();
    for (const auto &translator : translators)
        QCoreApplication::installTranslator(translator.get());
    if (argc != 2) {
        say(stderr, Ping::tr("uzycie: sonarping URZADZENIE"));
        return 2;
    }
    const QString device = QString::fromLocal8Bit(argv[1]);
    // A device may be a network address, tcp://HOST:PORT or rfc2217://HOST:PORT.
    if (BoardLink::addressProblem(device).found()) {
        complain(LinkMessages::addressProblem(device));
        return 2;
    }
    ShotController shots;
    // The controller's own messages ("nie wyslano danych") are for the user.
    QObject::connect(&shots, &ShotController::message, complain);
    const BoardLink::OpenResult opened = shots.open(device);
    if (!opened.opened) {
        for (const QString &line : LinkMessages::openFailure(opened))
            complain(line);
        return 1;
    }
    const QVersionNumber firmware = shots.initialise();
    if (firmware.isNull()) {
        complain(Ping::tr("brak odpowiedzi na inicjacje"));
        complain(shots.failureReason());
        return 1;
    }
    say(stdout,
        Ping::tr("oprogramowanie %1.%2").arg(firmware.majorVersion()).arg(firmware.minorVersion()));

    Shot shot;
    QObject::connect(&shots, &ShotController::shotTaken,
                     [&shot](const Shot &taken) { shot = taken; });
    if (!shots.shoot(90)) {
        complain(Ping::tr("urzadzenie zniknelo"));
        return 1;
    }
    if (!shot.answered) {
        complain(Ping::tr("brak odpowiedzi na pomiar"));
        return 1;
    }
    // Measured, but at an angle nobody knows: not an echo straight ahead.
    if (!shot.servoAcknowledged) {
        complain(Ping::tr("ruch serwa nie zostal potwierdzony"));
        return 1;
    }
    // RAW_OUT_OF_RANGE counts on a side that heard no echo.
    say(stdout, Ping::tr("na wprost: lewy %1, prawy %2 jednostek po 0,085 mm")
                    .arg(shot.left)
                    .arg(shot.right));
    return 0;
}
