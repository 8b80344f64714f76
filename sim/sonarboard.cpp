// sonarboard: the emulated sonar controller board as a program of its own, so
// that sonarpanel can be tried and set up without hardware.

#include "boardemulator.h"
#include "scene.h"
#include "version.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <climits>
#include <csignal>
#include <cstdio>
#include <pthread.h>

namespace {

using Fault = BoardEmulator::Fault;

struct FaultOption
{
    const char *name;
    Fault kind;
    const char *description;
    const char *valueName = nullptr;
};

const FaultOption faultOptions[] = {
    {"silent", Fault::Silent, "Read requests but never answer."},
    {"retry", Fault::Retry, "Answer every request with ST_RETRY."},
    {"bad-checksum", Fault::BadChecksum, "Corrupt the checksum of every reply."},
    {"split", Fault::Split, "Send every reply in two parts, 40 ms apart."},
    {"late", Fault::Late, "Send every reply <ms> milliseconds late.", "ms"},
    {"garbage", Fault::Garbage, "Send junk bytes before every reply."},
    {"drop", Fault::Drop, "Lose <percent> of the replies at random.", "percent"},
};

void say(FILE *stream, const QString &message)
{
    std::fprintf(stream, "sonarboard: %s\n", qPrintable(message));
    std::fflush(stream);
}

bool readNumber(const QString &text, int least, int most, int *value)
{
    bool ok = false;
    *value = text.toInt(&ok);
    return ok && *value >= least && *value <= most;
}

bool readFirmware(const QString &text, BoardEmulator &board, QString *error)
{
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^(\\d+)\\.(\\d+)$")).match(text);
    int major = 0;
    int minor = 0;
    if (!match.hasMatch() || !readNumber(match.captured(1), 0, 255, &major) ||
        !readNumber(match.captured(2), 0, 255, &minor)) {
        *error =
            QStringLiteral("--firmware takes MAJOR.MINOR, each 0 to 255, not \"%1\"").arg(text);
        return false;
    }
    board.setFirmwareVersion(major, minor);
    return true;
}

bool readFault(const QCommandLineParser &parser, BoardEmulator &board, QString *error)
{
    BoardEmulator::FaultSpec fault;
    for (const FaultOption &option : faultOptions) {
        const QString name = QLatin1String(option.name);
        if (!parser.isSet(name))
            continue;
        if (fault.kind != Fault::None) {
            *error = QStringLiteral("choose at most one fault");
            return false;
        }
        fault.kind = option.kind;
    }
    if (fault.kind == Fault::Late && !readNumber(parser.value("late"), 0, 60000, &fault.delayMs)) {
        *error = QStringLiteral("--late takes milliseconds from 0 to 60000");
        return false;
    }
    if (fault.kind == Fault::Drop &&
        !readNumber(parser.value("drop"), 0, 100, &fault.dropPercent)) {
        *error = QStringLiteral("--drop takes a percentage from 0 to 100");
        return false;
    }
    if (parser.isSet("fault-count")) {
        if (fault.kind == Fault::None) {
            *error = QStringLiteral("--fault-count needs a fault to count");
            return false;
        }
        if (!readNumber(parser.value("fault-count"), 1, INT_MAX, &fault.count)) {
            *error = QStringLiteral("--fault-count takes a positive number");
            return false;
        }
    }
    board.setFault(fault);
    return true;
}

bool readScene(const QCommandLineParser &parser, BoardEmulator &board, QString *error)
{
    Scene scene = Scene::defaultRoom();
    if (parser.isSet("scene")) {
        scene = Scene();
        if (!scene.load(parser.value("scene"), error))
            return false;
    }
    board.setRangeModel([scene](int angle) { return scene.ranges(angle); });
    return true;
}

// Replaces a link left behind by an earlier run, but never a real file.
bool makeLink(const QString &link, const QString &device, QString *error)
{
    const QFileInfo existing(link);
    if (existing.exists() && !existing.isSymLink()) {
        *error = QStringLiteral("%1 exists and is not a symbolic link; not replacing it").arg(link);
        return false;
    }
    if (existing.isSymLink() && !QFile::remove(link)) {
        *error = QStringLiteral("cannot remove the old link %1").arg(link);
        return false;
    }
    QFile target(device);
    if (!target.link(link)) {
        *error = QStringLiteral("cannot create the link %1: %2").arg(link, target.errorString());
        return false;
    }
    return true;
}

// Leaves the link alone if someone has pointed it elsewhere meanwhile.
void removeLink(const QString &link, const QString &device)
{
    if (QFile::symLinkTarget(link) == device)
        QFile::remove(link);
}

void addOptions(QCommandLineParser &parser)
{
    parser.addOptions({
        {"link", "Also make <path> a symbolic link to the device.", "path"},
        {"scene", "Read the room from <file> instead of the built-in one.", "file"},
        {"firmware", "Report this firmware version (default 1.0).", "MAJOR.MINOR", "1.0"},
    });
    for (const FaultOption &option : faultOptions) {
        const QString valueName = QLatin1String(option.valueName);
        parser.addOption(QCommandLineOption(QLatin1String(option.name),
                                            QLatin1String(option.description), valueName));
    }
    parser.addOption({"fault-count", "Disturb only the first <n> replies.", "n"});
}

} // namespace

int main(int argc, char *argv[])
{
    // Blocked before the emulator's thread exists, so that it inherits the mask
    // and only the sigwait() below takes these signals.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&stopSignals, signal);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("sonarboard");
    QCoreApplication::setApplicationVersion(SONARPANEL_VERSION);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        "An emulated sonar controller board on a pseudo-terminal: point sonarpanel at the "
        "device it prints. It answers like a real board, seeing the room of the built-in "
        "scene or of --scene, until Ctrl-C. The fault options disturb every reply, or the "
        "first --fault-count ones.");
    parser.addHelpOption();
    parser.addVersionOption();
    addOptions(parser);
    parser.process(app);
    if (!parser.positionalArguments().isEmpty()) {
        say(stderr, QStringLiteral("unexpected argument \"%1\"; see --help")
                        .arg(parser.positionalArguments().first()));
        return 1;
    }

    BoardEmulator board;
    QString error;
    if (!readFirmware(parser.value("firmware"), board, &error) ||
        !readFault(parser, board, &error) || !readScene(parser, board, &error)) {
        say(stderr, error);
        return 1;
    }
    if (!board.start()) {
        say(stderr, QStringLiteral("cannot open a pseudo-terminal: %1").arg(board.errorString()));
        return 1;
    }
    const QString device = board.portName();
    const QString link = parser.value("link");
    if (!link.isEmpty() && !makeLink(link, device, &error)) {
        say(stderr, error);
        return 1;
    }

    say(stdout, QStringLiteral("device %1").arg(device));
    if (!link.isEmpty())
        say(stdout, QStringLiteral("link %1 -> %2").arg(link, device));
    say(stdout, QStringLiteral("answering; Ctrl-C stops"));

    int signal = 0;
    sigwait(&stopSignals, &signal);
    if (!link.isEmpty())
        removeLink(link, device);
    board.stop();
    return 0;
}
