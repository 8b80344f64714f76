// SPDX-License-Identifier: MIT
#include "application.h"
#include "boardemulator.h"
#include "linkrig.h"
#include "protocol.h"
#include "settingsfolder.h"
#include "version.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <sys/stat.h>

// The program as a user starts it from a shell.
class TestCli : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void exits_data();
    void exits();
    void noDisplay_data();
    void noDisplay();
    void portOptionOpensDevice();
    void noRuntimeFolderWarning();
    void bootWaitOption_data();
    void bootWaitOption();
    void portNames_data();
    void portNames();
    void demoRuns();
    void signalsShutDown_data();
    void signalsShutDown();
    void traceIntoFifo_data();
    void traceIntoFifo();
};

static const SettingsFolder settingsFolder;

// Each test starts from a program that remembers nothing.
void TestCli::init()
{
    QFile::remove(settingsFolder.file());
}

static QProcessEnvironment offscreen()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    settingsFolder.applyTo(&env);
    return env;
}

static QProcess *start(const QStringList &arguments, QObject *parent,
                       const QProcessEnvironment &env = offscreen())
{
    auto *process = new QProcess(parent);
    process->setProcessEnvironment(env);
    process->start(QStringLiteral(SONARPANEL), arguments);
    return process;
}

// The serial port's lock files on a device, in whichever lock folders exist here.
static QStringList lockFiles(const QString &device)
{
    QString name = device;
    name.remove(0, QStringLiteral("/dev/").size()).replace(QLatin1Char('/'), QLatin1Char('_'));
    QStringList found;
    for (const QString folder : {"/run/lock", "/var/lock"}) {
        const QString path = folder + "/LCK.." + name;
        if (QFile::exists(path))
            found << path;
    }
    return found;
}

// The process named on a lock file's first line.
static qint64 lockHolder(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readLine().trimmed().toLongLong() : 0;
}

void TestCli::exits_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("output");
    QTest::newRow("version") << QStringList("--version") << 0 << "sonarpanel " SONARPANEL_VERSION;
    QTest::newRow("help") << QStringList("--help") << 0 << "--port <URZADZENIE>";
    QTest::newRow("help-all") << QStringList("--help-all") << 0 << "-platform";
    QTest::newRow("unknown option") << QStringList("--bogus") << 2 << "bogus";
    QTest::newRow("unknown short option") << QStringList("-x") << 2 << "'x'";
    QTest::newRow("missing value") << QStringList("--port") << 2 << "port";
    // The toolkit takes its own options before the program reads the rest.
    QTest::newRow("toolkit option, then version")
        << QStringList({"-platform", "offscreen", "--version"}) << 0
        << "sonarpanel " SONARPANEL_VERSION;
    QTest::newRow("toolkit option, then unknown")
        << QStringList({"-platform", "offscreen", "--bogus"}) << 2 << "bogus";
    QTest::newRow("port and demo")
        << QStringList({"--demo", "--port", "/dev/ttyS0"}) << 2 << "wykluczaja";
    QTest::newRow("positional device")
        << QStringList("/dev/ttyACM0") << 2 << "sonarpanel: nieoczekiwany argument: /dev/ttyACM0\n";
    QTest::newRow("positional after port")
        << QStringList({"--port", "/dev/ttyS0", "extra"}) << 2 << "nie ma takiego pliku: extra\n";
    QTest::newRow("empty port") << QStringList({"--port", ""}) << 2
                                << "sonarpanel: --port wymaga nazwy urzadzenia\n";
    QTest::newRow("port twice") << QStringList({"--port", "/dev/ttyS0", "--port", "/dev/ttyS1"})
                                << 2 << "sonarpanel: --port podano wiecej niz raz\n";
    QTest::newRow("boot wait in seconds")
        << QStringList({"--boot-wait", "2s"}) << 2
        << "sonarpanel: --boot-wait przyjmuje liczbe od 0 do 60000, nie \"2s\"\n";
    QTest::newRow("negative boot wait")
        << QStringList({"--boot-wait=-1"}) << 2 << "--boot-wait przyjmuje liczbe";
    QTest::newRow("temperature beyond the air's")
        << QStringList({"--temperature", "71"}) << 2
        << "sonarpanel: --temperature przyjmuje liczbe od -50 do 70, nie \"71\"\n";
    QTest::newRow("servo offset in words")
        << QStringList({"--servo-offset", "pol"}) << 2 << "--servo-offset przyjmuje liczbe";
    QTest::newRow("trace into no folder")
        << QStringList({"--trace", "/nonexistent-folder/trace.txt"}) << 1
        << "sonarpanel: nie mozna zapisac sladu /nonexistent-folder/trace.txt: ";
    // A bare argument is a recording to open only when it is a file that exists.
    QTest::newRow("missing file") << QStringList("/nonexistent/room.csv") << 2
                                  << "sonarpanel: nie ma takiego pliku: /nonexistent/room.csv\n";
    QTest::newRow("missing file, a relative name")
        << QStringList("nonexist.csv") << 2 << "sonarpanel: nie ma takiego pliku: nonexist.csv\n";
    QTest::newRow("folder") << QStringList("/") << 2 << "nieoczekiwany argument: /\n";
    QTest::newRow("device") << QStringList("/dev/null") << 2
                            << "nieoczekiwany argument: /dev/null\n";
    QTest::newRow("two files") << QStringList({SONARPANEL, SONARPANEL}) << 2
                               << "nieoczekiwany argument: " SONARPANEL "\n";
    QTest::newRow("file and --open") << QStringList({SONARPANEL, "--open", SONARPANEL}) << 2
                                     << "sonarpanel: --open podano wiecej niz raz\n";
    QTest::newRow("same port twice") << QStringList({"--port=/dev/ttyS0", "--port=/dev/ttyS0"}) << 2
                                     << "--port podano wiecej niz raz\n";
}

// Each is answered without a display, as from a console or over ssh, except
// for what the toolkit itself needs one for.
void TestCli::exits()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, output);
    QProcessEnvironment noDisplay = offscreen();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        noDisplay.remove(name);
    if (arguments.first() == "--help-all")
        noDisplay.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess *process = start(arguments, this, noDisplay);
    QVERIFY(process->waitForFinished(10000));
    QCOMPARE(process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(process->exitCode(), code);
    const QString printed = process->readAllStandardOutput() + process->readAllStandardError();
    QVERIFY2(printed.contains(output), qPrintable(printed));
    if (code == 2) { // refused in one line of the program's own, beside any toolkit notes
        const QStringList lines = printed.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const auto own = [](const QString &line) { return line.startsWith("sonarpanel"); };
        QCOMPARE(std::count_if(lines.cbegin(), lines.cend(), own), 1);
    }
}

void TestCli::noDisplay_data()
{
    QTest::addColumn<QString>("display");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("none set") << QString() << QStringList();
    // No X server listens there on these machines.
    QTest::newRow("nobody answering") << QStringLiteral(":61") << QStringList();
    QTest::newRow("with a recording") << QString() << QStringList{SONARPANEL};
}

// Over ssh without a display: one line that says so and names the program
// that scans without one, instead of the toolkit's abort.
void TestCli::noDisplay()
{
    QFETCH(QString, display);
    QFETCH(QStringList, arguments);
    QProcessEnvironment env = offscreen();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(name);
    if (!display.isEmpty())
        env.insert("DISPLAY", display);
    QProcess *process = start(arguments, this, env);
    QVERIFY(process->waitForFinished(10000));
    QCOMPARE(process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(process->exitCode(), 1);
    QCOMPARE(process->readAllStandardOutput(), QByteArray());
    const QString printed = QString::fromLocal8Bit(process->readAllStandardError());
    QVERIFY2(printed.startsWith("sonarpanel: brak ekranu") && printed.contains("sonarscan") &&
                 printed.count(QLatin1Char('\n')) == 1 && printed.endsWith(QLatin1Char('\n')),
             qPrintable(printed));
}

void TestCli::portOptionOpensDevice()
{
    BoardEmulator board;
    QVERIFY(board.start());
    QProcess *process = start({"--port", board.portName()}, this);
    QVERIFY(board.waitForRequests(1, 10000));
    QCOMPARE(board.requests().first(), protocol::request(CMD_INIT, 0));
    process->terminate(); // killed outright, it would leave its lock file behind
    process->waitForFinished();
}

// Started as cron, a service manager or CI start it, without a runtime
// folder: the toolkit's warning about it would be noise in every log.
void TestCli::noRuntimeFolderWarning()
{
    QTemporaryDir dir; // the toolkit falls back to a folder in TMPDIR
    QVERIFY(dir.isValid());
    QProcessEnvironment env = offscreen();
    env.remove("XDG_RUNTIME_DIR");
    env.insert("TMPDIR", dir.path());
    BoardEmulator board;
    QVERIFY(board.start());
    QProcess *process = start({"--port", board.portName()}, this, env);
    QVERIFY(board.waitForRequests(1, 10000));
    process->terminate();
    QVERIFY(process->waitForFinished());
    const QString printed = process->readAllStandardError();
    QVERIFY2(!printed.contains("XDG_RUNTIME_DIR"), qPrintable(printed));
}

void TestCli::bootWaitOption_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("greetings"); // within the first 1.5 s

    QTest::newRow("greeted again by default") << QStringList() << 2;
    QTest::newRow("--boot-wait 0 greets once") << QStringList({"--boot-wait", "0"}) << 1;
}

// A board silent since the port opened is greeted again, unless told not to.
void TestCli::bootWaitOption()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, greetings);

    BoardEmulator board;
    board.setFault(BoardEmulator::Fault::Silent);
    QVERIFY(board.start());
    QProcess *process = start(QStringList({"--port", board.portName()}) + arguments, this);
    QVERIFY(board.waitForRequests(1, 10000));
    board.waitForRequests(greetings + 1, 1500);
    QCOMPARE(board.requests().size() >= 2, greetings >= 2);
    process->terminate();
    QVERIFY(process->waitForFinished(5000));
    QCOMPARE(process->exitCode(), 0);
}

// The name given to --port, as a link in the working folder to the board or
// to nothing, and the device the window then tries.
void TestCli::portNames_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<bool>("linked");
    QTest::addColumn<QString>("tried"); // "@" stands for the working folder
    QTest::addColumn<QString>("outcome");

    const QString greeted = "Inicjacja powiodla sie, wersja oprogramowania: 1.0";
    // The reason line names the file tried: a bare name is looked for in /dev.
    const QString missing = "Powod: %1: No such file or directory";
    QTest::newRow("bare name of a link") << "relb" << true << "@/relb" << greeted;
    QTest::newRow("relative path of a link") << "./relb" << true << "@/relb" << greeted;
    QTest::newRow("link in a subfolder") << "sub/../relb" << true << "@/relb" << greeted;
    QTest::newRow("bare name, no such file")
        << "relb" << false << "relb" << missing.arg("/dev/relb");
    QTest::newRow("absolute, no such file")
        << "@/relb" << false << "@/relb" << missing.arg("@/relb");
    QTest::newRow("device name") << "ttyNoSuchBoard" << false << "ttyNoSuchBoard"
                                 << missing.arg("/dev/ttyNoSuchBoard");
}

void TestCli::portNames()
{
    QFETCH(QString, argument);
    QFETCH(bool, linked);
    QFETCH(QString, tried);
    QFETCH(QString, outcome);
    // Names of this process's own: opening takes a lock named after the device,
    // which another run trying the same name at the same moment would hold.
    const QString own = QString::number(QCoreApplication::applicationPid());
    for (QString *text : {&argument, &tried, &outcome})
        text->replace("relb", "relb" + own).replace("NoSuchBoard", "NoSuchBoard" + own);

    BoardEmulator board;
    QVERIFY(board.start());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir("sub"));
    if (linked)
        QVERIFY(QFile::link(board.portName(), dir.filePath("relb" + own)));
    const QString folder = QDir(dir.path()).canonicalPath();
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder));
    Application application;
    const bool started = application.start({"sonarpanel", "--port", argument.replace('@', folder)});
    QDir::setCurrent(previous);
    QVERIFY(started);

    MainWindowImpl &window = *application.window();
    QTRY_COMPARE(rig::logLines(window).size(), 4);
    QCOMPARE(rig::logLines(window).first(), tried.replace('@', folder));
    QCOMPARE(rig::logLines(window).last(), outcome.replace('@', folder));
    QCOMPARE(window.nrportu->currentText(), tried);
}

// README command 1: the demo board answers the handshake.
void TestCli::demoRuns()
{
    Application application;
    QVERIFY(application.start({"sonarpanel", "--demo"}));
    MainWindowImpl &window = *application.window();
    QVERIFY(window.isVisible());

    QTRY_COMPARE(rig::logLines(window).size(), 4);
    const QString device = rig::logLines(window).first();
    QVERIFY2(device.startsWith("/dev/pts/"), qPrintable(device));
    const QString greeted = "Inicjacja powiodla sie, wersja oprogramowania: 1.0";
    QCOMPARE(rig::logLines(window), QStringList({device, " ", "Port otwarty", greeted}));
    QCOMPARE(window.nrportu->currentText(), device);
    QCOMPARE(rig::status(window), QStringLiteral("Port otwarty"));
}

void TestCli::signalsShutDown_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<bool>("silent"); // signalled in the boot wait, 100 ms after the first greeting
    QTest::newRow("SIGTERM") << SIGTERM << false;
    QTest::newRow("SIGINT") << SIGINT << false;
    QTest::newRow("SIGHUP") << SIGHUP << false;
    QTest::newRow("SIGTERM, silent board in a 20 s boot wait") << SIGTERM << true;
}

// A desktop logging out or a service manager stopping the program: the port
// is closed, and its lock with it, before a normal exit, also while a board
// that has not said a word is greeted.
void TestCli::signalsShutDown()
{
    QFETCH(int, signalNumber);
    QFETCH(bool, silent);
    BoardEmulator board;
    if (silent)
        board.setFault(BoardEmulator::Fault::Silent);
    QVERIFY(board.start());
    QProcess *process =
        start({"--port", board.portName(), "--boot-wait", silent ? "20000" : "2500"}, this);
    if (silent) {
        QVERIFY(board.waitForRequests(1, 10000));
        QTest::qWait(100);
    } else {
        QVERIFY(board.waitForReplies(1, 10000)); // handshake answered: the port is open
    }
    // A lock left on this device number by a killed program is taken over on opening.
    const QStringList locks = lockFiles(board.portName());
    QVERIFY(!locks.isEmpty());
    for (const QString &lock : locks)
        QCOMPARE(lockHolder(lock), process->processId());

    QElapsedTimer elapsed;
    elapsed.start();
    QCOMPARE(::kill(process->processId(), signalNumber), 0);
    const bool finished = process->waitForFinished(1000);
    if (!finished) {
        process->kill();
        process->waitForFinished();
    }
    QVERIFY2(finished, "still running a second after the signal");
    QVERIFY(elapsed.elapsed() < 1000);
    QCOMPARE(process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(process->exitCode(), 0);
    QCOMPARE(lockFiles(board.portName()), QStringList());
}

void TestCli::traceIntoFifo_data()
{
    QTest::addColumn<bool>("read");
    QTest::newRow("with a reader") << true;
    QTest::newRow("nobody reads") << false;
}

// A trace into a FIFO: its reader gets the whole line from one open; one
// that nobody reads is refused instead of holding the program before its
// window.
void TestCli::traceIntoFifo()
{
    QFETCH(bool, read);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fifo = dir.filePath("trace");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QProcess reader;
    if (read) {
        reader.start("cat", {fifo});
        QVERIFY(reader.waitForStarted());
    }
    BoardEmulator board;
    QVERIFY(board.start());
    QProcess *process = start({"--port", board.portName(), "--trace", fifo}, this);
    if (!read) {
        QVERIFY(process->waitForFinished(10000));
        QCOMPARE(process->exitCode(), 1);
        QCOMPARE(process->readAllStandardError(), "sonarpanel: nie mozna zapisac sladu " +
                                                      QFile::encodeName(fifo) +
                                                      ": No such device or address\n");
        QCOMPARE(board.requests().size(), 0);
        return;
    }
    QVERIFY(board.waitForReplies(1, 10000));
    QCOMPARE(::kill(process->processId(), SIGTERM), 0);
    QVERIFY(process->waitForFinished(10000));
    QVERIFY(reader.waitForFinished(10000));
    const QByteArray trace = reader.readAllStandardOutput();
    QVERIFY2(trace.contains("-> 55 0B 00 23  | CMD_INIT, suma dobra"), trace.constData());
}

QTEST_MAIN(TestCli)
#include "tst_cli.moc"
