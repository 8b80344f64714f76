// SPDX-License-Identifier: MIT
// sonarboard: the emulated sonar controller board as a program of its own, so
// that sonarpanel can be tried and set up without hardware.

#include "boardcommandline.h"
#include "boardemulator.h"
#include "devicelink.h"
#include "protocol.h"
#include "scene.h"
#include "signalwatcher.h"
#include "tcplistener.h"
#include "version.h"
#include "wiretrace.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRegularExpression>

#include <climits>
#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <unistd.h>

namespace {

using Fault = BoardEmulator::Fault;
using FaultSpec = BoardEmulator::FaultSpec;

// One command-line switch that selects a fault. A null `apply` marks a switch without a value; its
// bounds and valueMeaning are then not looked at.
struct FaultOption
{
    const char *name;
    Fault kind;
    const char *description;
    // An option with a value: its name in the help, its bounds, what it sets.
    const char *valueName = nullptr;
    int least = 0;
    int most = 0;
    const char *valueMeaning = nullptr;
    // Called with a number already checked against `least` and `most`, after the fault's kind is
    // set; the other fields still hold their defaults.
    void (*apply)(FaultSpec &fault, int value) = nullptr;
};

// addOptions() declares the switches from this table and readFault() reads them back through it,
// so a name, its bounds and its effect stay together in one row. Several rows may share a kind and
// differ only in what `apply` sets, as silent and silent-after do.
const FaultOption faultOptions[] = {
    {"silent", Fault::Silent, "Read requests but never answer."},
    {"silent-after", Fault::Silent, "Answer the first <n> replies, then never again.", "n", 0,
     INT_MAX, "a number of replies", [](FaultSpec &f, int n) { f.after = n; }},
    {"retry", Fault::Retry, "Answer every request with ST_RETRY."},
    {"bad-checksum", Fault::BadChecksum, "Corrupt the checksum of every reply."},
    {"no-checksum", Fault::NoChecksum,
     "Leave the status and the checksum of every measurement reply 0, as a board that "
     "fills neither."},
    {"flip-bit", Fault::FlipBit, "Flip one bit in every <n>th reply.", "n", 1, INT_MAX,
     "a positive number", [](FaultSpec &f, int n) { f.every = n; }},
    {"split", Fault::Split, "Send every reply in two parts, 40 ms apart."},
    {"late", Fault::Late, "Send every reply <ms> milliseconds late.", "ms", 0, 60000,
     "milliseconds from 0 to 60000", [](FaultSpec &f, int ms) { f.delayMs = ms; }},
    {"garbage", Fault::Garbage, "Send junk bytes before every reply."},
    {"stray", Fault::Garbage, "Send <n> junk bytes before every reply.", "n", 1, 4096,
     "a number of bytes from 1 to 4096",
     [](FaultSpec &f, int n) {
         // Whole copies are joined, then cut to n. With the default 3 junk bytes and n = 7, 7 / 3
         // + 1 = 3 copies make 9 bytes, of which 7 are kept; the + 1 makes up for the division
         // rounding down.
         const QByteArray junk = f.garbage;
         f.garbage = junk.repeated(n / junk.size() + 1).left(n);
     }},
    {"drop", Fault::Drop, "Lose <percent> of the replies at random.", "percent", 0, 100,
     "a percentage from 0 to 100", [](FaultSpec &f, int p) { f.dropPercent = p; }},
    {"drop-servo", Fault::Drop,
     "Lose <percent> of the servo acknowledgements at random, and no other reply; 100 loses "
     "every one.",
     "percent", 0, 100, "a percentage from 0 to 100",
     [](FaultSpec &f, int p) {
         f.dropPercent = p;
         // Limits the fault to servo replies; with the default command, 0, the drops would hit
         // measurement replies too.
         f.command = CMD_SERVO;
     }},
};

// Flushes after each line, so that a program reading the output through a pipe gets it at once
// instead of when a buffer fills.
void say(FILE *stream, const QString &message)
{
    std::fprintf(stream, "sonarboard: %s\n", qPrintable(message));
    std::fflush(stream);
}

// Both bounds are included. *value is written even on failure, 0 when the text is no int or
// overflows one, so callers must not use it after false.
bool readNumber(const QString &text, int least, int most, int *value)
{
    bool ok = false;
    *value = text.toInt(&ok);
    return ok && *value >= least && *value <= most;
}

bool readFirmware(const QString &text, BoardEmulator &board, QString *error)
{
    // The pattern insists on two runs of digits, so "1" and "+1.0" fail here; the size is checked
    // afterwards, where "1.256" fails on its second number.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^(\\d+)\\.(\\d+)$")).match(text);
    int major = 0;
    int minor = 0;
    if (!match.hasMatch() || !readNumber(match.captured(1), 0, 255, &major) ||
        !readNumber(match.captured(2), 0, 255, &minor)) {
        *error = QStringLiteral("--firmware takes MAJOR.MINOR, each 0 to 255, not %1")
                     .arg(Scene::quoted(text));
        return false;
    }
    // Both numbers are within 0 to 255 by now, so narrowing them to unsigned char loses nothing.
    board.setFirmwareVersion(major, minor);
    return true;
}

// Walks the whole table instead of stopping at the first switch found, so that a second one is
// noticed and refused. The board's fault is set only once everything has been read without error.
bool readFault(const QCommandLineParser &parser, BoardEmulator &board, QString *error)
{
    FaultSpec fault;
    for (const FaultOption &option : faultOptions) {
        const QString name = QLatin1String(option.name);
        if (!parser.isSet(name))
            continue;
        // The kind doubles as the mark that a switch was already seen, which holds as long as no
        // row of the table has Fault::None.
        if (fault.kind != Fault::None) {
            *error = QStringLiteral("choose at most one fault");
            return false;
        }
        fault.kind = option.kind;
        int value = 0;
        if (option.apply && !readNumber(parser.value(name), option.least, option.most, &value)) {
            *error = QStringLiteral("--%1 takes %2").arg(name, QLatin1String(option.valueMeaning));
            return false;
        }
        if (option.apply)
            option.apply(fault, value);
    }
    // Without this option the count keeps its default of -1, and the fault applies to all replies.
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

// What the board does beside its fault: a boot on every open, noisy sensors.
bool readBoard(const QCommandLineParser &parser, BoardEmulator &board, QString *error)
{
    int bootDelay = 0;
    if (parser.isSet("boot-delay") &&
        !readNumber(parser.value("boot-delay"), 0, 60000, &bootDelay)) {
        *error = QStringLiteral("--boot-delay takes milliseconds from 0 to 60000");
        return false;
    }
    // Applied before the noise and seed are read, so a later bad option leaves the board partly
    // set up; main() then exits without starting it.
    board.setBootDelay(bootDelay);
    // Stays true when --noise is absent, as no conversion runs to change it.
    bool ok = true;
    const double noise = parser.isSet("noise") ? parser.value("noise").toDouble(&ok) : 0;
    if (!ok || !(noise >= 0 && noise <= 1000)) {
        *error = QStringLiteral("--noise takes millimetres from 0 to 1000");
        return false;
    }
    board.setRangeNoise(noise);
    // Without the option setSeed() is not called at all, which leaves the board its own default.
    if (parser.isSet("seed")) {
        const uint seed = parser.value("seed").toUInt(&ok);
        if (!ok) {
            *error = QStringLiteral("--seed takes a number from 0 to 4294967295");
            return false;
        }
        board.setSeed(seed);
    }
    return true;
}

bool readScene(const QCommandLineParser &parser, BoardEmulator &board, QString *error)
{
    Scene scene = Scene::defaultRoom();
    if (parser.isSet("scene")) {
        // load() adds to the shapes a scene already holds, so it has to start from an empty one;
        // otherwise the file's walls would join those of the built-in room.
        scene = Scene();
        if (!scene.load(parser.value("scene"), error))
            return false;
    }
    board.setScene(scene);
    return true;
}

// Shared by the watcher in main() and the mask in startBoard(), so that the signals kept from the
// board's thread are the ones the watcher handles.
const QList<int> stopSignals = {SIGINT, SIGTERM, SIGHUP};

// The emulator's thread inherits the signal mask it starts with: blocked there,
// the stop signals never interrupt its reads and writes.
bool startBoard(BoardEmulator &board)
{
    sigset_t blocked;
    sigset_t previous;
    sigemptyset(&blocked);
    for (const int signal : stopSignals)
        sigaddset(&blocked, signal);
    pthread_sigmask(SIG_BLOCK, &blocked, &previous);
    const bool started = board.start();
    // Restored whether or not the start succeeded, so the block covers only the thread creation
    // and not the rest of this thread's life.
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return started;
}

// Having no --trace is a success that leaves the board untraced. The board keeps a pointer to
// `trace`, so the caller has to keep that object alive longer than the board.
bool openTrace(const QCommandLineParser &parser, BoardEmulator &board, WireTrace &trace,
               QString *error)
{
    if (!parser.isSet("trace"))
        return true;
    if (!trace.open(parser.value("trace"))) {
        *error = QStringLiteral("cannot write the trace %1").arg(trace.errorString());
        return false;
    }
    trace.setFailureHandler([](const QString &fileName, int code) {
        // A code of 0 carries no system error to describe, hence the fixed wording.
        const QString reason =
            code != 0 ? qt_error_string(code) : QStringLiteral("nothing written");
        say(stderr,
            QStringLiteral("cannot write the trace %1: %2; tracing no more").arg(fileName, reason));
    });
    board.setTrace(&trace);
    return true;
}

void addOptions(QCommandLineParser &parser)
{
    parser.addOptions({
        {"link", "Also make <path> a symbolic link to the device.", "path"},
        {"listen",
         "Also serve the board over raw TCP on [HOST:]PORT, one client at a time, the device "
         "opened as each connects (HOST 127.0.0.1 unless given; PORT 0: any free one).",
         "[HOST:]PORT"},
        {"scene", "Read the room from <file> instead of the built-in one.", "file"},
        {"firmware", "Report this firmware version (default 1.0).", "MAJOR.MINOR", "1.0"},
    });
    for (const FaultOption &option : faultOptions) {
        // A null valueName becomes an empty string, which makes QCommandLineOption a plain switch
        // that takes no value.
        const QString valueName = QLatin1String(option.valueName);
        parser.addOption(QCommandLineOption(QLatin1String(option.name),
                                            QLatin1String(option.description), valueName));
    }
    parser.addOptions({
        {"fault-count", "Disturb only the first <n> replies.", "n"},
        {"boot-delay",
         "Hear nothing for <ms> milliseconds after each open of the device, as a "
         "board that resets when its port opens.",
         "ms"},
        {"noise", "Add Gaussian noise of <mm> millimetres standard deviation to each range.", "mm"},
        {"seed", "Seed the noise and the drops, so that a run repeats (noise default 1).", "n"},
        {"trace",
         "Write a trace of the line into <file> (\"-\": standard error): one line per chunk "
         "read and per reply written, microseconds since the device was opened, the direction, "
         "the bytes and what a whole frame says.",
         "file"},
    });
}

} // namespace

// Sets everything up in an order where each step may still fail cheaply: options and scene first,
// then the trace file, the pseudo-terminal, the link and the TCP listener. Bad usage exits with
// UsageError, other failures with 1, and a stop signal with 0.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("sonarboard");
    QCoreApplication::setApplicationVersion(SONARPANEL_VERSION);
    // Before anything that may take time, the scene file above all: a stop
    // signal meanwhile waits in the watcher for the event loop.
    SignalWatcher stopWatcher(stopSignals);
    // quit() does nothing while no event loop runs, so a signal handled by processEvents() below
    // has to be remembered here.
    bool stopped = false;
    QObject::connect(&stopWatcher, &SignalWatcher::received, &app, [&stopped] {
        stopped = true;
        QCoreApplication::quit();
    });

    QCommandLineParser parser;
    parser.setApplicationDescription(
        "An emulated sonar controller board on a pseudo-terminal: point sonarpanel at the "
        "device it prints. It answers like a real board, seeing the room of the built-in "
        "scene or of --scene, until Ctrl-C. The fault options disturb every reply, or the "
        "first --fault-count ones.");
    parser.addHelpOption();
    parser.addVersionOption();
    addOptions(parser);
    if (!boardcommandline::parse(parser))
        return boardcommandline::UsageError;
    if (!parser.positionalArguments().isEmpty()) {
        say(stderr, QStringLiteral("unexpected argument %1; see --help")
                        .arg(Scene::quoted(parser.positionalArguments().first())));
        return boardcommandline::UsageError;
    }

    // Declared first, so that it outlives the board writing into it.
    WireTrace trace;
    BoardEmulator board;
    QString error;
    // The || chain stops at the first reader that fails, so `error` holds that reader's message.
    if (!readFirmware(parser.value("firmware"), board, &error) ||
        !readFault(parser, board, &error) || !readBoard(parser, board, &error) ||
        !readScene(parser, board, &error)) {
        say(stderr, error);
        return boardcommandline::UsageError;
    }
    // Opened only after the options have proved good, so a mistyped one does not touch the trace
    // file.
    if (!openTrace(parser, board, trace, &error)) {
        say(stderr, error);
        return 1;
    }
    // Stopped while reading: nothing made yet that needs undoing.
    QCoreApplication::processEvents();
    if (stopped)
        return 0;
    if (!startBoard(board)) {
        say(stderr, QStringLiteral("cannot open a pseudo-terminal: %1").arg(board.errorString()));
        return 1;
    }
    // Kept for the clean-up as well: the link is removed only if it still points to this very
    // device.
    const QString device = board.portName();
    const QString link = parser.value("link");
    if (!link.isEmpty() && !devicelink::make(link, device, &error)) {
        say(stderr, error);
        return 1;
    }

    TcpListener listener;
    if (parser.isSet("listen")) {
        bool usage = false;
        if (!listener.listen(parser.value("listen"), device, &error, &usage)) {
            say(stderr, error);
            // This return skips the clean-up at the end of main(), so the link made just above is
            // taken away here.
            if (!link.isEmpty())
                devicelink::remove(link, device);
            return usage ? boardcommandline::UsageError : 1;
        }
    }

    // Announced only when the device, link and listener all exist, so whoever waits for these
    // lines can use the names straight away.
    say(stdout, QStringLiteral("device %1").arg(device));
    if (!link.isEmpty())
        say(stdout, QStringLiteral("link %1 -> %2").arg(link, device));
    // The address comes from the listener, not the option, because with PORT 0 the option does not
    // tell which port was taken.
    if (parser.isSet("listen"))
        say(stdout, QStringLiteral("listening %1").arg(listener.address()));
    say(stdout, QStringLiteral("answering; Ctrl-C stops"));

    // A signal since the reading ends the loop as soon as it starts.
    app.exec();
    // Undone in reverse: the listener, which opens the device for its clients, goes first, and the
    // link goes before the device it names, so it does not dangle.
    listener.stop();
    if (!link.isEmpty())
        devicelink::remove(link, device);
    board.stop();
    return 0;
}
