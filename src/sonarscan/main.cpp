// SPDX-License-Identifier: MIT
// sonarscan: scans with the sonar board from the command line, for scripts,
// cron jobs and robots, writing the window's recordings and images.

#include "recordingpicture.h"
#include "runtimefolderwarning.h"
#include "scancontroller.h"
#include "scanoptions.h"
#include "signalwatcher.h"
#include "translations.h"
#include "version.h"

#include <QGuiApplication>
#include <QTimer>
#include <QTranslator>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    // A closed standard output would be the next file opened, and --csv -
    // would write rows into it. Held by a file open for reading only, it
    // fails every write as a closed one does.
    if (::fcntl(STDOUT_FILENO, F_GETFD) == -1) {
        const int held = ::open("/dev/null", O_RDONLY);
        if (held > STDOUT_FILENO) {
            ::dup2(held, STDOUT_FILENO);
            ::close(held);
        }
    }
    // A reader leaving the pipe (| head) fails the next write with EPIPE,
    // which ends the scan as any failed write does, instead of killing the
    // program with the port still locked and no image.
    ::signal(SIGPIPE, SIG_IGN);
    // The picture is drawn into an image only; with no display to be had the
    // program still starts. Set before the application picks a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    dropRuntimeFolderWarning();
    QGuiApplication app(argc, argv);
    // Before the first text: the options' help is made with the parser.
    const auto translators = Translations::load();
    for (const auto &translator : translators)
        QCoreApplication::installTranslator(translator.get());
    QCoreApplication::setApplicationName(QStringLiteral("sonarscan"));
    QCoreApplication::setApplicationVersion(QStringLiteral(SONARPANEL_VERSION));

    ScanOptions options;
    if (!options.parse(QCoreApplication::arguments()))
        return ScanOptions::UsageError;
    if (!options.settings().fromFile.isEmpty())
        return RecordingPicture(options.settings()).run();

    // Watched from before the handshake: a Ctrl-C during it ends the scan
    // before its first shot.
    SignalWatcher signalWatcher;
    ScanController scan(options.settings());
    QObject::connect(&signalWatcher, &SignalWatcher::received, &scan, &ScanController::interrupt);
    QObject::connect(&scan, &ScanController::finished, &app, &QCoreApplication::exit);
    if (!scan.prepare())
        return scan.exitCode();
    // From the event loop, so that a scan ending in its first shot ends it too.
    QTimer::singleShot(0, &scan, &ScanController::start);
    return app.exec();
}
