// SPDX-License-Identifier: MIT
#ifndef APPLICATION_H
#define APPLICATION_H

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class BoardEmulator;
class MainWindowImpl;
class QSettings;
class SignalWatcher;

// The program as started from a shell: reads the command line, starts the
// demo board when asked to (or when it is chosen in the port list), shows the
// window as the last run left it and opens the chosen device once the event
// loop runs; the last run's device is shown chosen, to be opened by "Polacz". SIGINT, SIGTERM and
// SIGHUP close the port and end the event loop, so that the serial lock file goes with the program;
// what the window remembers is stored when the program ends.
class Application : public QObject
{
    Q_OBJECT

public:
    explicit Application(QObject *parent = nullptr);
    ~Application() override;

    // Reads the command line before the toolkit opens a display, so that
    // --help, --version and a usage error need none: the exit status when the
    // program is to end there. A command line with options in the toolkit's
    // own style ("-platform offscreen") is left to start(), once the toolkit
    // has taken its own from it; so is --help-all, which lists them.
    static std::optional<int> endBeforeDisplay(int argc, char **argv);

    // False when the program is to end at once with exitCode(): --help,
    // --version, a command line that cannot be carried out (status 2), or a
    // demo board that does not start.
    bool start(const QStringList &arguments);
    int exitCode() const { return status; }
    MainWindowImpl *window() const { return mainWindow.get(); }

private:
    bool readCommandLine(const QStringList &arguments);
    void answer(const QString &text);
    bool startDemoBoard(QString *error);
    void chooseDemoBoard();
    void showLastDevice();
    void setUpRecording();
    void applyCalibration();
    bool refuse(int exitStatus, const QString &message);
    void shutDown();

    QCommandLineParser parser;
    const QCommandLineOption portOption;
    const QCommandLineOption demoOption;
    const QCommandLineOption openOption;
    const QCommandLineOption recordingsOption;
    const QCommandLineOption noRecordOption;
    const QCommandLineOption bootWaitOption;
    const QCommandLineOption traceOption;
    const QCommandLineOption temperatureOption;
    const QCommandLineOption servoOffsetOption;
    const QCommandLineOption servoReversedOption;
    QString device;
    QString deviceDescription; // the port list's tooltip for the device
    QString recording;         // --open, or a file given bare
    QString recordingsFolder;
    int bootWaitMs = 2500;
    std::optional<double> temperature;
    std::optional<int> servoOffset;
    int status = 0;
    std::unique_ptr<QSettings> settings;
    // Declared before the window so that the board outlives the port talking to it.
    std::unique_ptr<BoardEmulator> demoBoard;
    std::unique_ptr<MainWindowImpl> mainWindow;
    std::unique_ptr<SignalWatcher> signalWatcher;
};

#endif // APPLICATION_H
