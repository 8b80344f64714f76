// SPDX-License-Identifier: MIT
// sonarping DEVICE: greets the sonar board on DEVICE, prints its firmware
// version, then takes one measurement straight ahead.

#include <boardlink.h>
#include <protocol.h>

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: sonarping DEVICE\n");
        return 2;
    }
    BoardLink link;
    // The link's own messages ("nie wyslano danych") are for the user.
    QObject::connect(&link, &BoardLink::message, [](const QString &text) {
        std::fprintf(stderr, "sonarping: %s\n", qPrintable(text));
    });
    const BoardLink::OpenResult opened = link.open(QString::fromLocal8Bit(argv[1]));
    if (!opened.opened) {
        for (const QString &line : opened.explanation())
            std::fprintf(stderr, "sonarping: %s\n", qPrintable(line));
        return 1;
    }
    const QVersionNumber firmware = link.initialise();
    if (firmware.isNull()) {
        std::fprintf(stderr, "sonarping: no answer to the handshake\n");
        return 1;
    }
    std::printf("firmware %d.%d\n", firmware.majorVersion(), firmware.minorVersion());

    if (!link.moveServo(90))
        std::fprintf(stderr, "sonarping: the servo move was not acknowledged\n");
    const QByteArray reply = link.measure();
    if (!protocol::measurementAnswered(reply)) {
        std::fprintf(stderr, "sonarping: no reply to the measurement\n");
        return 1;
    }
    // RAW_OUT_OF_RANGE counts on a side that heard no echo.
    std::printf("ahead: left %d, right %d raw counts of 0.085 mm\n", protocol::leftRange(reply),
                protocol::rightRange(reply));
    return 0;
}
