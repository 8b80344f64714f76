// SPDX-License-Identifier: MIT
#include "application.h"

#include "boardemulator.h"
#include "boardlink.h"
#include "calibrationactions.h"
#include "fileaccess.h"
#include "linkmessages.h"
#include "mainwindowimpl.h"
#include "recorder.h"
#include "scene.h"
#include "signalwatcher.h"
#include "version.h"
#include "windowsettings.h"
#include "wiretrace.h"

#include <QApplication>
#include <QFileInfo>
#include <QSettings>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <utility>

// Turns a command line into a running window, in two rounds. endBeforeDisplay() reads the
// arguments on a short-lived instance, so that help, the version and faults can be answered
// without a display; start() reads them again on the lasting one, opens the trace, starts the demo
// board, builds the window and queues the recording and the port for the event loop.
// readCommandLine() fills the members those steps work from, while answer() and refuse() leave the
// exit code in status. What the window remembers is restored before the options are laid over it,
// and stored again on destruction.
Application::Application(QObject *parent)
    : QObject(parent),
      portOption(QStringLiteral("port"),
                 tr("Otwiera URZADZENIE po starcie, tak jak wybor z listy portow."),
                 tr("URZADZENIE")),
      demoOption(QStringLiteral("demo"),
                 tr("Uruchamia symulowana plytke z przykladowym pokojem i laczy sie "
                    "z nia.")),
      openOption(QStringLiteral("open"), tr("Otwiera nagranie PLIK po starcie."), tr("PLIK")),
      recordingsOption(QStringLiteral("recordings"),
                       tr("Zapisuje nagrania w folderze FOLDER (domyslnie "
                          "Dokumenty/sonarpanel)."),
                       tr("FOLDER")),
      noRecordOption(QStringLiteral("no-record"), tr("Nie zapisuje nagran.")),
      bootWaitOption(QStringLiteral("boot-wait"),
                     tr("Plytke, ktora od otwarcia portu nie wyslala ani bajtu (jak "
                        "plytka resetowana przy otwarciu), pyta ponownie przez MS ms "
                        "od otwarcia, 0..60000 (domyslnie 2500); 0 to jedno "
                        "zapytanie."),
                     tr("MS")),
      traceOption(QStringLiteral("trace"),
                  tr("Zapisuje slad linii do PLIKU (\"-\" to stderr): wiersz na "
                     "kazda wyslana ramke i kazdy odebrany kawalek."),
                  tr("PLIK")),
      temperatureOption(QStringLiteral("temperature"),
                        tr("Temperatura powietrza w stopniach C, -50..70: odleglosci i polozenia "
                           "z predkoscia dzwieku c = 331.3 * sqrt(1 + C / 273.15) m/s zamiast "
                           "340 m/s plytki."),
                        tr("C")),
      servoOffsetOption(QStringLiteral("servo-offset"),
                        tr("Serwo zamontowane obrocone o STOPNIE, -180..180: dodawane do "
                           "kierunkow i polozen, nie do kata wysylanego do plytki "
                           "(zapamietywane)."),
                        tr("STOPNIE")),
      servoReversedOption(QStringLiteral("servo-reversed"),
                          tr("Serwo obraca sie w druga strone (glowica do gory nogami): obraz "
                             "odbity wzgledem osi na wprost (zapamietywane)."))
{
    // Both setters are static and work without an application object, as is the case under
    // endBeforeDisplay(); the --version answer reads them back.
    QCoreApplication::setApplicationName(QStringLiteral("sonarpanel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(SONARPANEL_VERSION));
    parser.setApplicationDescription(tr("Obsluga skanujacego dalmierza ultradzwiekowego."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(portOption);
    parser.addOption(demoOption);
    parser.addOption(openOption);
    parser.addOption(recordingsOption);
    parser.addOption(noRecordOption);
    parser.addOption(bootWaitOption);
    parser.addOption(traceOption);
    parser.addOption(temperatureOption);
    parser.addOption(servoOffsetOption);
    parser.addOption(servoReversedOption);
    parser.addPositionalArgument(tr("PLIK"), tr("Istniejacy plik nagrania, jak --open PLIK."),
                                 tr("[PLIK]"));
}

Application::~Application()
{
    // No window means that start() ended early or that this is the instance of endBeforeDisplay(),
    // and then nothing is stored. Where there is one, settings was made before it, and both are
    // still alive here, as members go after this body.
    if (mainWindow)
        WindowSettings(settings.get()).save(mainWindow.get());
}

std::optional<int> Application::endBeforeDisplay(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // One dash and at least two more characters: -platform counts, while -h, --port and a lone -
    // do not. A negative value counts too, so --servo-offset -90 is left to start().
    const auto toolkitStyle = [](const QString &argument) {
        return argument.size() > 2 && argument.startsWith(QLatin1Char('-')) &&
               argument.at(1) != QLatin1Char('-');
    };
    if (std::any_of(arguments.cbegin() + qMin(1, argc), arguments.cend(), toolkitStyle))
        return std::nullopt;
    Application early;
    // Tested before readCommandLine(), which for --help-all calls process() and so would end the
    // program before the toolkit's own options can be listed.
    if (early.parser.parse(arguments) && early.parser.isSet(QStringLiteral("help-all")))
        return std::nullopt;
    if (early.readCommandLine(arguments))
        return std::nullopt;
    return early.exitCode();
}

bool Application::start(const QStringList &arguments)
{
    if (!readCommandLine(arguments))
        return false;
    // Opened before the window is made, so that a failure ends the run with nothing shown. It is
    // handed to the shot controller further down only when --trace was given, and otherwise
    // dropped on return.
    auto trace = std::make_unique<WireTrace>();
    if (parser.isSet(traceOption) && !trace->open(parser.value(traceOption)))
        return refuse(1, tr("nie mozna zapisac sladu %1").arg(trace->errorString()));
    // startDemoBoard() also fills device, so from here on --demo goes the same way as --port: the
    // timer below chooses the board's port.
    QString error;
    if (parser.isSet(demoOption) && !startDemoBoard(&error))
        return refuse(1, error);

    settings =
        std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                    QStringLiteral("sonarpanel"), QStringLiteral("sonarpanel"));
    mainWindow = std::make_unique<MainWindowImpl>();
    // The order matters: restore() brings back the last run, and applyCalibration() then changes
    // what the options name. The other way round, restored values could replace those just given.
    WindowSettings(settings.get()).restore(mainWindow.get());
    applyCalibration();
    mainWindow->shotController()->setBootWait(bootWaitMs);
    if (parser.isSet(traceOption))
        mainWindow->shotController()->traceTo(std::move(trace));
    setUpRecording();
    if (demoBoard)
        mainWindow->setDemoDevice(demoBoard->portName());
    connect(mainWindow.get(), &MainWindowImpl::demoChosen, this, &Application::chooseDemoBoard);
    mainWindow->show();
    connect(qApp, &QApplication::lastWindowClosed, this, &QCoreApplication::quit);
    // Before the port, so that the picture from the file is there when it opens.
    if (!recording.isEmpty()) {
        // A zero timer fires once the event loop runs. With the window as its context the call is
        // dropped should the window go first, so the plain pointer in the lambda stays valid
        // whenever it is used.
        QTimer::singleShot(0, mainWindow.get(), [window = mainWindow.get(), name = recording] {
            window->openRecording(name);
        });
    }
    if (!device.isEmpty()) {
        QTimer::singleShot(0, mainWindow.get(),
                           [window = mainWindow.get(), name = device, about = deviceDescription] {
                               window->choosePort(name, about);
                           });
    } else if (!parser.isSet(portOption)) {
        QTimer::singleShot(0, this, &Application::showLastDevice);
    }
    // Made after the window, which shutDown() uses without a check. As the last member it is also
    // destroyed first, so its signal cannot reach a window already gone.
    signalWatcher = std::make_unique<SignalWatcher>();
    connect(signalWatcher.get(), &SignalWatcher::received, this, &Application::shutDown);
    // A stop during the wait for a booting board is heard at once.
    mainWindow->shotController()->setCancelCheck([] { return SignalWatcher::caughtSignal() != 0; });
    return true;
}

bool Application::readCommandLine(const QStringList &arguments)
{
    if (!parser.parse(arguments))
        return refuse(2, parser.errorText());
    if (parser.isSet(QStringLiteral("help-all")))
        parser.process(arguments); // prints the toolkit's options too, and ends the process
    // Help and version come before the checks on values: --help --boot-wait 99999 prints the help
    // and ends with status 0.
    if (parser.isSet(QStringLiteral("help"))) {
        // Without an application object the parser cannot name the program.
        QString help = parser.helpText();
        help.replace(QLatin1String("<executable_name>"), arguments.value(0));
        answer(help);
        return false;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        answer(QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(),
                                             QCoreApplication::applicationVersion()));
        return false;
    }
    QStringList positional = parser.positionalArguments();
    // A bare file joins the --open values instead of having a place of its own, so a bare file
    // along with --open makes two and is refused below as --open given twice.
    QStringList recordings = parser.values(openOption);
    // A file manager's "open with" passes the recording bare (Exec=sonarpanel %f).
    if (positional.size() == 1 && QFileInfo(positional.first()).isFile())
        recordings.prepend(positional.takeFirst());
    // The one argument is a recording: one that is not there was most often
    // mistyped. A device is named with --port, never bare.
    if (!positional.isEmpty() && !QFileInfo::exists(positional.first()) &&
        !positional.first().startsWith(QLatin1String("/dev/")))
        return refuse(2, tr("nie ma takiego pliku: %1").arg(positional.first()));
    if (!positional.isEmpty())
        return refuse(2, tr("nieoczekiwany argument: %1").arg(positional.first()));
    const QStringList ports = parser.values(portOption);
    if (ports.size() > 1)
        return refuse(2, tr("--port podano wiecej niz raz"));
    if (parser.isSet(portOption) && ports.first().isEmpty())
        return refuse(2, tr("--port wymaga nazwy urzadzenia"));
    if (parser.isSet(portOption) && parser.isSet(demoOption))
        return refuse(2, tr("--port i --demo wykluczaja sie"));
    if (parser.isSet(portOption) && BoardLink::addressProblem(ports.first()).found())
        return refuse(2, LinkMessages::addressProblem(ports.first()));
    if (parser.isSet(portOption))
        device = BoardLink::portNameFor(ports.first());
    // These options share two faults, being given twice and being given empty. For --open the list
    // is the one with the bare file in it, not the parser's own.
    const std::pair<QString, QStringList> named[] = {
        {openOption.names().first(), recordings},
        {recordingsOption.names().first(), parser.values(recordingsOption)},
        {traceOption.names().first(), parser.values(traceOption)}};
    for (const auto &[name, values] : named) {
        if (values.size() > 1)
            return refuse(2, tr("--%1 podano wiecej niz raz").arg(name));
        if (values.size() == 1 && values.first().isEmpty())
            return refuse(2, tr("--%1 wymaga nazwy").arg(name));
    }
    const QStringList bootWaits = parser.values(bootWaitOption);
    if (bootWaits.size() > 1)
        return refuse(2, tr("--boot-wait podano wiecej niz raz"));
    // Without the option ok stays true and bootWaitMs keeps its default 2500, so the refusal,
    // which reads bootWaits.first(), is reached only when there is a value. toInt() clears ok for
    // 2.5; 70000 converts but fails the range.
    bool ok = true;
    if (parser.isSet(bootWaitOption))
        bootWaitMs = bootWaits.first().toInt(&ok);
    if (!ok || bootWaitMs < 0 || bootWaitMs > 60000)
        return refuse(2, tr("--boot-wait przyjmuje liczbe od 0 do 60000, nie \"%1\"")
                             .arg(bootWaits.first().left(40)));
    // value() returns the last of several values, so without this check a repeated option would
    // quietly win over the first.
    for (const QCommandLineOption *option : {&temperatureOption, &servoOffsetOption}) {
        if (parser.values(*option).size() > 1)
            return refuse(2, tr("--%1 podano wiecej niz raz").arg(option->names().first()));
    }
    if (parser.isSet(temperatureOption)) {
        temperature = Calibration::parseTemperature(parser.value(temperatureOption));
        if (!temperature)
            return refuse(2, tr("--temperature przyjmuje liczbe od %1 do %2, nie \"%3\"")
                                 .arg(Calibration::LowestTemperature)
                                 .arg(Calibration::HighestTemperature)
                                 .arg(parser.value(temperatureOption).left(40)));
    }
    if (parser.isSet(servoOffsetOption)) {
        const int degrees = parser.value(servoOffsetOption).toInt(&ok);
        if (!ok || degrees < -180 || degrees > 180)
            return refuse(2, tr("--servo-offset przyjmuje liczbe od -180 do 180, nie \"%1\"")
                                 .arg(parser.value(servoOffsetOption).left(40)));
        // Kept as an optional, so that --servo-offset 0 differs from no option: it sets the offset
        // to 0, where leaving it out keeps the restored one.
        servoOffset = degrees;
    }
    // Told before any window or display, as the other faults of the command
    // line are. A FIFO or a device is left to start(), which opens it once:
    // a FIFO's reader would take a second open for the end of the trace.
    const QString traceFile = parser.value(traceOption);
    // Last of the checks, so that a command line refused above never gets as far as opening the
    // trace file. The probe goes on return, and start() opens a trace of its own.
    WireTrace probe;
    if (parser.isSet(traceOption) && !FileAccess::writesInPlace(traceFile) &&
        !probe.open(traceFile))
        return refuse(1, tr("nie mozna zapisac sladu %1").arg(probe.errorString()));
    recording = recordings.value(0);
    // Made absolute at once, so that a later change of the working directory does not move it: rec
    // given in /tmp becomes /tmp/rec.
    recordingsFolder = parser.isSet(recordingsOption)
                           ? QFileInfo(parser.value(recordingsOption)).absoluteFilePath()
                           : Recorder::defaultFolder();
    return true;
}

// Over what the last run left: the options are for this run and those after.
void Application::applyCalibration()
{
    // Starts from the calibration the window holds, changes only what was given and sets it back
    // whole, so that the other values survive.
    Calibration calibration = mainWindow->calibrationActions()->calibration();
    if (temperature)
        calibration.setTemperature(temperature);
    if (servoOffset)
        calibration.servoOffset = *servoOffset;
    if (parser.isSet(servoReversedOption))
        calibration.reversed = true;
    mainWindow->calibrationActions()->setCalibration(calibration);
}

// With --no-record the folder is still the one "Otworz folder nagran" shows.
void Application::setUpRecording()
{
    if (parser.isSet(noRecordOption))
        mainWindow->recorder()->setFolder(recordingsFolder);
    else
        mainWindow->setRecordingFolder(recordingsFolder);
}

bool Application::startDemoBoard(QString *error)
{
    demoBoard = std::make_unique<BoardEmulator>();
    demoBoard->setScene(Scene::defaultRoom());
    if (!demoBoard->start()) {
        *error = tr("symulowana plytka: %1").arg(demoBoard->errorString());
        // A failed board is not kept: chooseDemoBoard() takes a non-null demoBoard for a running
        // one, and with it reset the next choice tries afresh.
        demoBoard.reset();
        return false;
    }
    device = demoBoard->portName();
    deviceDescription = tr("Symulowana plytka (--demo)");
    return true;
}

// As --demo does, once: choosing the entry again reopens the same board.
void Application::chooseDemoBoard()
{
    QString error;
    if (!demoBoard && !startDemoBoard(&error)) {
        mainWindow->reportDemoFailure(error);
        return;
    }
    mainWindow->setDemoDevice(demoBoard->portName());
    mainWindow->choosePort(demoBoard->portName(), tr("Symulowana plytka (--demo)"));
}

// The device the last run used, chosen in the list but not opened: without
// options nothing is sent until the user asks. One that is gone is left
// alone, and the emulated board is started only when chosen.
void Application::showLastDevice()
{
    const QString last = WindowSettings(settings.get()).lastDevice();
    // The emulated board is ruled out by its word, since exists() would look for a file called
    // demo in the working directory.
    if (last != QLatin1String("demo") && !last.isEmpty() && QFileInfo::exists(last))
        mainWindow->preselectPort(last);
}

// Ends the run as a success: callers return false after it, with 0 as the exit code. fputs() adds
// no line end, so the text has to bring its own.
void Application::answer(const QString &text)
{
    std::fputs(qPrintable(text), stdout);
    status = 0;
}

// The result is always false, so that a caller can report and leave in one return statement.
// Status 2 is for faults of the command line, 1 for a trace that cannot be written or a demo board
// that does not start.
bool Application::refuse(int exitStatus, const QString &message)
{
    std::fprintf(stderr, "sonarpanel: %s\n", qPrintable(message));
    status = exitStatus;
    return false;
}

void Application::shutDown()
{
    // The port is closed first, while the window is still whole; quit() only asks the event loop
    // to end, and the window's state is stored later, in the destructor.
    mainWindow->closePort();
    QCoreApplication::quit();
}
