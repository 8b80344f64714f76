// SPDX-License-Identifier: MIT
// sonarping DEVICE: greets the sonar board on DEVICE, prints its firmware
// version, then takes one shot straight ahead with the window's rules.

#include <protocol.h>
#include <shotcontroller.h>

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: sonarping DEVICE\n");
        return 2;
    }
    const QString device = QString::fromLocal8Bit(argv[1]);
    // A device may be a network address, tcp://HOST:PORT or rfc2217://HOST:PORT.
    if (!BoardLink::addressProblem(device).isEmpty()) {
        std::fprintf(stderr, "sonarping: %s\n", qPrintable(BoardLink::addressProblem(device)));
        return 2;
    }
    ShotController shots;
    // The controller's own messages ("nie wyslano danych") are for the user.
    QObject::connect(&shots, &ShotController::message, [](const QString &text) {
        std::fprintf(stderr, "sonarping: %s\n", qPrintable(text));
    });
    const BoardLink::OpenResult opened = shots.open(device);
    if (!opened.opened) {
        for (const QString &line : opened.explanation())
            std::fprintf(stderr, "sonarping: %s\n", qPrintable(line));
        return 1;
    }
    const QVersionNumber firmware = shots.initialise();
    if (firmware.isNull()) {
        std::fprintf(stderr, "sonarping: no answer to the handshake\n");
        return 1;
    }
    std::printf("firmware %d.%d\n", firmware.majorVersion(), firmware.minorVersion());

    Shot shot;
    QObject::connect(&shots, &ShotController::shotTaken,
                     [&shot](const Shot &taken) { shot = taken; });
    if (!shots.shoot(90)) {
        std::fprintf(stderr, "sonarping: the device went away\n");
        return 1;
    }
    if (!shot.answered) {
        std::fprintf(stderr, "sonarping: no reply to the measurement\n");
        return 1;
    }
    // Measured, but at an angle nobody knows: not an echo straight ahead.
    if (!shot.servoAcknowledged) {
        std::fprintf(stderr, "sonarping: the servo move was not acknowledged\n");
        return 1;
    }
    // RAW_OUT_OF_RANGE counts on a side that heard no echo.
    std::printf("ahead: left %d, right %d raw counts of 0.085 mm\n", shot.left, shot.right);
    return 0;
}
