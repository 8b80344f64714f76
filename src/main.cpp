/*
 * Starts the program: reads the options, starts a simulated board if asked, shows the window and
 * runs the event loop. Both --port and --demo end up as a device name given to choosePort(), so
 * the window does not tell them apart. The exit code is 2 when both are given and 1 when the
 * simulated board does not start.
 */
#include "boardemulator.h"
#include "mainwindowimpl.h"
#include "scene.h"
#include "version.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("sonarpanel"));
    QApplication::setApplicationVersion(QStringLiteral(SONARPANEL_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Obsluga skanujacego dalmierza ultradzwiekowego."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption portOption(
        QStringLiteral("port"),
        QStringLiteral("Otwiera URZADZENIE po starcie, tak jak wybor z listy portow."),
        QStringLiteral("URZADZENIE"));
    const QCommandLineOption demoOption(
        QStringLiteral("demo"),
        QStringLiteral("Uruchamia symulowana plytke z przykladowym pokojem i laczy sie z nia."));
    parser.addOption(portOption);
    parser.addOption(demoOption);
    // Exits by itself after --help, --version or an unknown option.
    parser.process(app);

    if (parser.isSet(portOption) && parser.isSet(demoOption)) {
        std::fprintf(stderr, "sonarpanel: --port i --demo wykluczaja sie\n");
        return 2;
    }

    // Declared before the window so that the board outlives the port talking to it.
    BoardEmulator demoBoard;
    QString device = parser.value(portOption);
    if (parser.isSet(demoOption)) {
        const Scene room = Scene::defaultRoom();
        // Captures the room by value: the local one ends with this block, while the board keeps
        // the model.
        demoBoard.setRangeModel([room](int angle) { return room.ranges(angle); });
        if (!demoBoard.start()) {
            std::fprintf(stderr, "sonarpanel: symulowana plytka: %s\n",
                         qPrintable(demoBoard.errorString()));
            return 1;
        }
        device = demoBoard.portName();
    }

    MainWindowImpl window;
    window.show();
    QObject::connect(&app, &QApplication::lastWindowClosed, &app, &QApplication::quit);
    // Deferred until exec() runs, since choosing a port talks to the board synchronously.
    if (!device.isEmpty())
        QTimer::singleShot(0, &window, [&window, device] { window.choosePort(device); });
    return app.exec();
}
