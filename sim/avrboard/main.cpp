// SPDX-License-Identifier: MIT
// avrboard: the sonar board's firmware, run in an AVR simulator on a
// pseudo-terminal, with a servo and two ultrasonic sensors looking into the
// same rooms as sonarboard's.

#include "avrchip.h"
#include "boardcommandline.h"
#include "devicelink.h"
#include "scene.h"
#include "sonarrig.h"
#include "tcplistener.h"
#include "uartbridge.h"
#include "version.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

#include <QFile>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>

#ifdef __SANITIZE_ADDRESS__
// avr_terminate() leaves the chip's IRQ pool allocated: simavr's leak, not
// this program's, reported at every exit of a sanitizer build.
extern "C" const char *__lsan_default_suppressions()
{
    // LeakSanitizer matches this pattern against the module names in a leak's stack, so every leak
    // allocated inside libsimavr.so is hidden, not just the IRQ pool's.
    return "leak:libsimavr.so\n";
}
#endif

namespace {

// Written by the signal handler and polled by the loops below, hence volatile and sig_atomic_t.
// Zero means that no stop was asked for.
volatile std::sig_atomic_t stopSignal = 0;

// Simulated time a firmware has to turn its UART on, and to answer.
constexpr double LineSetLimitUs = 1e6;
// Both limits count simulated cycles, not wall time: at 16 cycles a microsecond they are
// 16,000,000 and 3,200,000 cycles.
constexpr double ProbeLimitUs = 200e3;
// A data-space address, as AvrChip::reg() takes it.
constexpr unsigned WDTCSR = 0x60;

// Only stores the number. The loops that poll it do the stopping, so the link, the listener and
// the log are closed in ordinary code, not in the handler.
extern "C" void requestStop(int signal)
{
    stopSignal = signal;
}

// With no SA_RESTART flag, a blocking call that a signal interrupts fails with EINTR instead of
// resuming.
bool catchStopSignals()
{
    struct sigaction action = {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        if (::sigaction(signal, &action, nullptr) < 0)
            return false;
    }
    return true;
}

// Flushes after each message, so a program reading the output through a pipe gets the device line
// at once and not when the buffer fills.
void say(FILE *stream, const QString &message)
{
    std::fprintf(stream, "avrboard: %s\n", qPrintable(message));
    std::fflush(stream);
}

// Installed beside the programs, or else the one this build made.
QString defaultFirmware()
{
    // Relative to the program's own directory, so the working directory does not matter.
    const QString installed = QCoreApplication::applicationDirPath() +
                              QStringLiteral("/../share/sonarpanel/firmware/sonarfw.hex");
    return QFileInfo::exists(installed) ? QFileInfo(installed).canonicalFilePath()
                                        : QStringLiteral(SONAR_BUILT_FIRMWARE);
}

// The help text names the default firmware, which is found from the application's directory, so
// the QCoreApplication must exist before this is called.
void addOptions(QCommandLineParser &parser)
{
    parser.addPositionalArgument("firmware",
                                 "The firmware to run, an .elf or the .hex that is flashed "
                                 "(default: the one built or installed with this program, " +
                                     defaultFirmware() + ").",
                                 "[FIRMWARE]");
    // The parser only collects strings; readSettings() converts them and checks their ranges. The
    // defaults given here for the boot delay and the servo replace the ones in Settings, so the
    // two must be changed together.
    parser.addOptions({
        {"link", "Also make <path> a symbolic link to the device.", "path"},
        {"listen",
         "Also serve the board over raw TCP on [HOST:]PORT, one client at a time, the device "
         "opened as each connects (HOST 127.0.0.1 unless given; PORT 0: any free one).",
         "[HOST:]PORT"},
        {"scene", "Read the room from <file> instead of the built-in one (sonarboard's format).",
         "file"},
        {"fast", "Skip the firmware's idle sleep: simulated time runs as fast as the computer "
                 "can, not at real time."},
        {"reset-on-open",
         "Reset the chip whenever the device is opened and hold it for the boot delay, as an "
         "Uno's bootloader does; bytes sent meanwhile are lost."},
        {"boot-delay", "With --reset-on-open: the hold after a reset, in ms (default 1000).", "ms",
         "1000"},
        {"servo-us",
         "The servo turns from 0 to 180 degrees for pulses of <min> to <max> us "
         "(default 544:2400).",
         "min:max", "544:2400"},
        {"servo-speed", "The servo turns <deg-per-ms> degrees a millisecond (default 0.6).",
         "deg-per-ms", "0.6"},
        {"unplug",
         "Leave the <side> sensor, left or right, unplugged: its echo input is the "
         "chip's own.",
         "side"},
        {"brown-out-at", "Reset the chip as a sagging supply does at the servo's <n>th move.", "n"},
        {"pin-log",
         "Write the servo pulses, the pings and the echoes, with their simulated "
         "times in ms, to <file>.",
         "file"},
    });
}

// What the command line asks for. The scene stays the built-in room unless --scene is given, and
// `unplugged` is indexed as SonarRig numbers its sensors: 0 left, 1 right.
struct Settings
{
    QString firmware;
    QString link;
    Scene scene = Scene::defaultRoom();
    bool fast = false;
    bool resetOnOpen = false;
    int bootDelayMs = 1000;
    SonarRig::Servo servo;
    bool unplugged[2] = {false, false};
    int brownOutAt = 0;
    QString pinLog;
};

// Fills `servo` as it parses, so after a false return its fields may hold refused values and must
// not be used.
bool readServo(const QCommandLineParser &parser, SonarRig::Servo *servo, QString *error)
{
    const QStringList range = parser.value("servo-us").split(':');
    bool minOk = false;
    bool maxOk = false;
    // Anything but two parts leaves both flags false and is refused below: "544" and
    // "544:1500:2400" fail, "600:2300" gives 600 and 2300.
    if (range.size() == 2) {
        servo->minUs = range[0].toDouble(&minOk);
        servo->maxUs = range[1].toDouble(&maxOk);
    }
    // MIN must be strictly below MAX because the rig divides by their difference to get an angle.
    // Ends beyond the glitch limits would name pulses the servo ignores.
    if (!minOk || !maxOk || servo->minUs < SonarRig::GlitchBelowUs ||
        servo->maxUs > SonarRig::GlitchAboveUs || servo->minUs >= servo->maxUs) {
        *error = QStringLiteral("--servo-us takes MIN:MAX, from %1 to %2 us, MIN below MAX")
                     .arg(SonarRig::GlitchBelowUs)
                     .arg(SonarRig::GlitchAboveUs);
        return false;
    }
    bool ok = false;
    servo->degreesPerMs = parser.value("servo-speed").toDouble(&ok);
    if (!ok || servo->degreesPerMs < 0.01 || servo->degreesPerMs > 10) {
        *error = QStringLiteral("--servo-speed takes degrees a millisecond from 0.01 to 10");
        return false;
    }
    return true;
}

bool readRig(const QCommandLineParser &parser, Settings *settings, QString *error)
{
    if (!readServo(parser, &settings->servo, error))
        return false;
    // The option may be given more than once, so both sensors can be unplugged.
    for (const QString &side : parser.values("unplug")) {
        if (side != "left" && side != "right") {
            *error =
                QStringLiteral("--unplug takes left or right, not %1").arg(Scene::quoted(side));
            return false;
        }
        // The comparison is the index: false is 0, the left sensor, and true is 1, the right one.
        settings->unplugged[side == "right"] = true;
    }
    // Without the option the count stays 0, which the rig takes as never. A given 0 is therefore
    // refused rather than quietly turning the brown-out off.
    if (parser.isSet("brown-out-at")) {
        bool ok = false;
        settings->brownOutAt = parser.value("brown-out-at").toInt(&ok);
        if (!ok || settings->brownOutAt < 1) {
            *error = QStringLiteral("--brown-out-at takes a move's number from 1");
            return false;
        }
    }
    settings->pinLog = parser.value("pin-log");
    return true;
}

// Stops at the first bad value with its message in `error`; the settings are then only partly
// filled.
bool readSettings(const QCommandLineParser &parser, Settings *settings, QString *error)
{
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1) {
        *error =
            QStringLiteral("unexpected argument %1; see --help").arg(Scene::quoted(positional[1]));
        return false;
    }
    settings->firmware = positional.value(0, defaultFirmware());
    settings->link = parser.value("link");
    settings->fast = parser.isSet("fast");
    settings->resetOnOpen = parser.isSet("reset-on-open");
    bool ok = false;
    settings->bootDelayMs = parser.value("boot-delay").toInt(&ok);
    if (!ok || settings->bootDelayMs < 0 || settings->bootDelayMs > 60000) {
        *error = QStringLiteral("--boot-delay takes milliseconds from 0 to 60000");
        return false;
    }
    if (!readRig(parser, settings, error))
        return false;
    if (parser.isSet("scene")) {
        // The file is loaded into a fresh Scene, not on top of the built-in room.
        settings->scene = Scene();
        if (!settings->scene.load(parser.value("scene"), error))
            return false;
    }
    return true;
}

// Runs the firmware until it has set its line up, so that a wrong speed is
// refused before anyone is told of the device.
bool bootUntilLineSet(AvrChip &chip, UartBridge &bridge, std::FILE *log, QString *error)
{
    // The limit is compared with the chip's absolute cycle count, so it is meant for a chip that
    // has just been loaded.
    while (!bridge.lineSet() && chip.cycle() < AvrChip::cycles(LineSetLimitUs)) {
        if (!chip.step()) {
            *error = QStringLiteral("the firmware stopped or crashed");
            return false;
        }
    }
    // The loop also ends at the time limit, so the line is checked again to tell the two cases
    // apart.
    if (!bridge.lineSet()) {
        *error = QStringLiteral("the firmware has not turned UART0's receiver on within %1 ms")
                     .arg(LineSetLimitUs / 1000);
        return false;
    }
    // The speed check comes first: with a speed already refused, the probe is skipped and the
    // failure is reported at the end.
    bridge.checkBaud();
    if (bridge.failure().isEmpty()) {
        bridge.startProbe();
        // Counted from the current cycle, so the time the firmware spent starting up does not
        // shorten its time to answer.
        const std::uint64_t until = chip.cycle() + AvrChip::cycles(ProbeLimitUs);
        while (!bridge.probed() && chip.cycle() < until) {
                if (!chip.step()) {
                *error = QStringLiteral("the firmware stopped or crashed");
                return false;
            }
        }
        if (!bridge.probed()) {
            *error = QStringLiteral("the firmware did not answer a request within %1 ms, so the "
                                    "byte time of its line is not known")
                         .arg(ProbeLimitUs / 1000);
            return false;
        }
        // Needs the answer to the probe, so it stands after the check that one came.
        const double byteUs = bridge.checkByteTime();
        if (log)
            std::fprintf(log, "%.3f byte %.1f us, watchdog WDTCSR 0x%02x\n",
                         double(chip.cycle()) / AvrChip::cycles(1000), byteUs, chip.reg(WDTCSR));
    }
    // Covers both checks, the one on the speed before the probe and the one on the byte time after
    // it.
    if (!bridge.failure().isEmpty()) {
        *error = QStringLiteral("refused: %1").arg(bridge.failure());
        return false;
    }
    return true;
}

// The chip starts afresh and sits out its boot delay while the host's bytes
// are dropped.
void bootAfterOpen(AvrChip &chip, UartBridge &bridge, SonarRig &rig, int bootDelayMs)
{
    // The order matters. The reset removes every cycle timer, so the bridge and the rig attach
    // after it. Taking the reset flag here keeps run() from reporting this reset as the
    // watchdog's.
    chip.reset(AvrChip::External);
    chip.takeReset();
    bridge.attach();
    rig.attach();
    // Wall time, since the chip is not stepped during the hold and its own clock stands still. The
    // hold lasts as long with --fast.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(bootDelayMs);
    // Watching the stop signal here lets Ctrl-C end a hold that may be as long as 60 seconds.
    while (!stopSignal && std::chrono::steady_clock::now() < until) {
        bridge.discardInput();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Drops what came in during the last sleep, and with a boot delay of 0, where the loop may not
    // run at all, what was already waiting.
    bridge.discardInput();
    // Without this the hold would count as time the simulation has fallen behind the wall clock.
    chip.resync();
}

// Runs the chip until a stop signal; the exit status.
int run(AvrChip &chip, UartBridge &bridge, SonarRig &rig, const Settings &settings)
{
    // The signal is looked at between steps, so a step under way is finished first.
    while (!stopSignal) {
        if (!chip.step()) {
            say(stderr, QStringLiteral("the firmware stopped or crashed"));
            return 1;
        }
        if (!bridge.failure().isEmpty()) {
            say(stderr, QStringLiteral("refused: %1").arg(bridge.failure()));
            return 1;
        }
        // takeOpened() stands first, so it is asked on every round, even when opening the device
        // does not reset the chip.
        if (bridge.takeOpened() && settings.resetOnOpen)
            bootAfterOpen(chip, bridge, rig, settings.bootDelayMs);
        // The rig only raises a flag, from inside a pin callback while the chip is stepping. The
        // reset is done here, between two steps.
        if (rig.takeBrownOut()) {
            say(stderr, QStringLiteral("the servo's supply sagged: the chip browned out"));
            chip.reset(AvrChip::BrownOut);
            // Clears the flag this reset has set; otherwise the check below would blame the
            // watchdog and attach a second time.
            chip.takeReset();
            bridge.attach();
            rig.attach();
        }
        // The resets made by this program have taken their flag already, so one still set is the
        // chip's own. Its timers are gone as well, so both parts attach again.
        if (chip.takeReset()) {
            say(stderr, QStringLiteral("the chip reset itself (its watchdog fired)"));
            bridge.attach();
            rig.attach();
        }
    }
    return 0;
}

} // namespace

// Sets things up so that failures show before anyone is told of the device: settings, firmware,
// terminal and log first, then a trial boot, and only then the link, the listener and the printed
// device name. Bad usage exits with UsageError, other failures with 1.
int main(int argc, char *argv[])
{
    if (!catchStopSignals()) {
        std::perror("avrboard: cannot handle the stop signals");
        return 1;
    }
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("avrboard");
    QCoreApplication::setApplicationVersion(SONARPANEL_VERSION);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        "The sonar board's AVR firmware run in a simulated ATmega328P at 16 MHz, on a "
        "pseudo-terminal: point sonarpanel or sonarscan at the device it prints. A servo on D9 "
        "and two HC-SR04 sensors (left D2/D3, right D4/D5) look into the room of the built-in "
        "scene or of --scene, until Ctrl-C. A firmware whose UART is more than 2 % off "
        "57600 baud is refused.");
    parser.addHelpOption();
    parser.addVersionOption();
    addOptions(parser);
    if (!boardcommandline::parse(parser))
        return boardcommandline::UsageError;

    Settings settings;
    QString error;
    if (!readSettings(parser, &settings, &error)) {
        say(stderr, error);
        return boardcommandline::UsageError;
    }
    // Declared before the bridge and the rig, which are built on it, so that it is destroyed after
    // them.
    AvrChip chip;
    if (!chip.load(settings.firmware, &error)) {
        say(stderr, error);
        return 1;
    }
    chip.setFast(settings.fast);
    UartBridge bridge(chip);
    if (!bridge.open(settings.resetOnOpen, &error)) {
        say(stderr, QStringLiteral("cannot open a pseudo-terminal: %1").arg(error));
        return 1;
    }
    std::FILE *pinLog = nullptr;
    if (!settings.pinLog.isEmpty()) {
        pinLog = std::fopen(QFile::encodeName(settings.pinLog).constData(), "w");
        if (!pinLog) {
            say(stderr, QStringLiteral("cannot write %1: %2")
                            .arg(settings.pinLog, QString::fromLocal8Bit(std::strerror(errno))));
            return 1;
        }
    }
    SonarRig rig(chip, settings.scene, settings.servo);
    // Must come before rig.attach(), which chooses there between a driven echo input and a
    // floating one.
    for (int side = 0; side < 2; ++side) {
        if (settings.unplugged[side])
            rig.unplug(side);
    }
    rig.brownOutAt(settings.brownOutAt);
    rig.logTo(pinLog);
    bridge.logTo(pinLog);
    // Attached before the first step, so no pin change or byte from the firmware's start is
    // missed.
    bridge.attach();
    rig.attach();
    if (!bootUntilLineSet(chip, bridge, pinLog, &error)) {
        say(stderr, error);
        return 1;
    }

    const QString device = bridge.portName();
    // Made only after the trial boot, so a refused firmware leaves no link behind.
    if (!settings.link.isEmpty() && !devicelink::make(settings.link, device, &error)) {
        say(stderr, error);
        return 1;
    }
    TcpListener listener;
    bool usage = false;
    // From here on a failure must also take the link away again. `usage` separates a badly written
    // address from one that cannot be listened on, for the exit status.
    if (parser.isSet("listen") &&
        !listener.listen(parser.value("listen"), device, &error, &usage)) {
        say(stderr, error);
        if (!settings.link.isEmpty())
            devicelink::remove(settings.link, device);
        return usage ? boardcommandline::UsageError : 1;
    }
    // Printed once the link and the listener are in place, so a script that waits for this line
    // can connect at once.
    say(stdout, QStringLiteral("device %1").arg(device));
    if (!settings.link.isEmpty())
        say(stdout, QStringLiteral("link %1 -> %2").arg(settings.link, device));
    if (parser.isSet("listen"))
        say(stdout, QStringLiteral("listening %1").arg(listener.address()));
    say(stdout, QStringLiteral("running %1; Ctrl-C stops").arg(settings.firmware));

    const int status = run(chip, bridge, rig, settings);
    // Clients are cut off before the link goes and while the bridge still exists.
    listener.stop();
    if (!settings.link.isEmpty())
        devicelink::remove(settings.link, device);
    // Closing can report a write that failed, on a full disk for instance. An incomplete log then
    // makes the exit status 1, even after an ordinary stop.
    if (pinLog && std::fclose(pinLog) != 0) {
        say(stderr, QStringLiteral("cannot write %1").arg(settings.pinLog));
        return 1;
    }
    return status;
}
