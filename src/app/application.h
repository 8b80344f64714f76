// SPDX-License-Identifier: MIT
#ifndef APPLICATION_H
#define APPLICATION_H

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class BoardEmulator;
class MainWindowImpl;
class QSettings;
class SignalWatcher;

// The program as started from a shell: reads the command line, starts the
// demo board when asked to (or when it is chosen in the port list), shows the
// window as the last run left it and opens the chosen device once the event
// loop runs; the last run's device is shown chosen, to be opened by "Polacz". SIGINT, SIGTERM and SIGHUP close the port and end the
// event loop, so that the serial lock file goes with the program; what the
// window remembers is stored when the program ends.
class Application : public QObject
{
    Q_OBJECT

public:
    explicit Application(QObject *parent = nullptr);
    ~Application() override;

    // False when the program is to end at once with exitCode(): a command line
    // that cannot be carried out, or a demo board that does not start.
    // --help, --version and unknown options end the process here, as usual.
    bool start(const QStringList &arguments);
    int exitCode() const { return status; }
    MainWindowImpl *window() const { return mainWindow.get(); }

private:
    bool readCommandLine(const QStringList &arguments);
    bool startDemoBoard(QString *error);
    void chooseDemoBoard();
    void showLastDevice();
    void setUpRecording();
    bool refuse(int exitStatus, const QString &message);
    void shutDown();

    QCommandLineParser parser;
    const QCommandLineOption portOption;
    const QCommandLineOption demoOption;
    const QCommandLineOption openOption;
    const QCommandLineOption recordingsOption;
    const QCommandLineOption noRecordOption;
    QString device;
    QString deviceDescription; // the port list's tooltip for the device
    QString recording;         // --open
    QString recordingsFolder;
    int status = 0;
    std::unique_ptr<QSettings> settings;
    // Declared before the window so that the board outlives the port talking to it.
    std::unique_ptr<BoardEmulator> demoBoard;
    std::unique_ptr<MainWindowImpl> mainWindow;
    std::unique_ptr<SignalWatcher> signalWatcher;
};

#endif // APPLICATION_H
