// SPDX-License-Identifier: MIT
#include "application.h"

#include "boardemulator.h"
#include "boardlink.h"
#include "mainwindowimpl.h"
#include "recorder.h"
#include "scene.h"
#include "signalwatcher.h"
#include "version.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>

Application::Application(QObject *parent)
    : QObject(parent),
      portOption(QStringLiteral("port"),
                 QStringLiteral("Otwiera URZADZENIE po starcie, tak jak wybor z listy portow."),
                 QStringLiteral("URZADZENIE")),
      demoOption(QStringLiteral("demo"),
                 QStringLiteral("Uruchamia symulowana plytke z przykladowym pokojem i laczy sie "
                                "z nia.")),
      openOption(QStringLiteral("open"), QStringLiteral("Otwiera nagranie PLIK po starcie."),
                 QStringLiteral("PLIK")),
      recordingsOption(QStringLiteral("recordings"),
                       QStringLiteral("Zapisuje nagrania w folderze FOLDER (domyslnie "
                                      "Dokumenty/sonarpanel)."),
                       QStringLiteral("FOLDER")),
      noRecordOption(QStringLiteral("no-record"), QStringLiteral("Nie zapisuje nagran."))
{
    QCoreApplication::setApplicationName(QStringLiteral("sonarpanel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(SONARPANEL_VERSION));
    parser.setApplicationDescription(
        QStringLiteral("Obsluga skanujacego dalmierza ultradzwiekowego."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(portOption);
    parser.addOption(demoOption);
    parser.addOption(openOption);
    parser.addOption(recordingsOption);
    parser.addOption(noRecordOption);
}

Application::~Application() = default;

bool Application::start(const QStringList &arguments)
{
    if (!readCommandLine(arguments))
        return false;
    if (parser.isSet(demoOption) && !startDemoBoard())
        return false;

    mainWindow = std::make_unique<MainWindowImpl>();
    setUpRecording();
    mainWindow->show();
    connect(qApp, &QApplication::lastWindowClosed, this, &QCoreApplication::quit);
    // Before the port, so that the picture from the file is there when it opens.
    if (!recording.isEmpty()) {
        QTimer::singleShot(0, mainWindow.get(), [window = mainWindow.get(), name = recording] {
            window->openRecording(name);
        });
    }
    if (!device.isEmpty()) {
        QTimer::singleShot(0, mainWindow.get(),
                           [window = mainWindow.get(), name = device, about = deviceDescription] {
                               window->choosePort(name, about);
                           });
    }
    signalWatcher = std::make_unique<SignalWatcher>();
    connect(signalWatcher.get(), &SignalWatcher::received, this, &Application::shutDown);
    return true;
}

bool Application::readCommandLine(const QStringList &arguments)
{
    parser.process(arguments);
    const QStringList positional = parser.positionalArguments();
    if (!positional.isEmpty())
        return refuse(2, QStringLiteral("nieoczekiwany argument: %1").arg(positional.first()));
    const QStringList ports = parser.values(portOption);
    if (ports.size() > 1)
        return refuse(2, QStringLiteral("--port podano wiecej niz raz"));
    if (parser.isSet(portOption) && ports.first().isEmpty())
        return refuse(2, QStringLiteral("--port wymaga nazwy urzadzenia"));
    if (parser.isSet(portOption) && parser.isSet(demoOption))
        return refuse(2, QStringLiteral("--port i --demo wykluczaja sie"));
    if (parser.isSet(portOption))
        device = BoardLink::portNameFor(ports.first());
    for (const QCommandLineOption *option : {&openOption, &recordingsOption}) {
        const QString name = option->names().first();
        const QStringList values = parser.values(*option);
        if (values.size() > 1)
            return refuse(2, QStringLiteral("--%1 podano wiecej niz raz").arg(name));
        if (parser.isSet(*option) && values.first().isEmpty())
            return refuse(2, QStringLiteral("--%1 wymaga nazwy").arg(name));
    }
    recording = parser.value(openOption);
    recordingsFolder = parser.isSet(recordingsOption)
                           ? QFileInfo(parser.value(recordingsOption)).absoluteFilePath()
                           : Recorder::defaultFolder();
    return true;
}

// With --no-record the folder is still the one "Otworz folder nagran" shows.
void Application::setUpRecording()
{
    if (parser.isSet(noRecordOption))
        mainWindow->recorder()->setFolder(recordingsFolder);
    else
        mainWindow->setRecordingFolder(recordingsFolder);
}

bool Application::startDemoBoard()
{
    demoBoard = std::make_unique<BoardEmulator>();
    demoBoard->setScene(Scene::defaultRoom());
    if (!demoBoard->start())
        return refuse(1, QStringLiteral("symulowana plytka: %1").arg(demoBoard->errorString()));
    device = demoBoard->portName();
    deviceDescription = QStringLiteral("Symulowana plytka (--demo)");
    return true;
}

bool Application::refuse(int exitStatus, const QString &message)
{
    std::fprintf(stderr, "sonarpanel: %s\n", qPrintable(message));
    status = exitStatus;
    return false;
}

void Application::shutDown()
{
    mainWindow->closePort();
    QCoreApplication::quit();
}
