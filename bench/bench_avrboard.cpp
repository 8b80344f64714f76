// SPDX-License-Identifier: MIT
// Wall time per shot of a 180-degree "Seria" in the window, and of the same
// sweep by `sonarscan --interval 0`, against the board firmware in avrboard at
// real time, beside the physical floor of each shot on real parts: the wire
// at 57600 baud, the servo's pulse, its travel and ringing at the speed the
// firmware is built for, the rest between the two sensors, the right echo,
// the host's interval, and each sensor's own rest, which the shot can be no
// shorter than.
#include "mainwindowimpl.h"
#include "scene.h"
#include "series.h"
#include "sonarscanrun.h"
#include "sweeppath.h"

#include <QApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <cstdio>

// The firmware's own timing, as it is built.
#include "line.h"
#include "ranger.h"
#include "servo.h"

namespace {

constexpr double Goal = 1.10;
constexpr double WindowIntervalMs = 20;
constexpr double BitsPerByte = 10;        // 8N1
constexpr double ShotBytes = 2 * (4 + 7); // a move and a measurement, each a request and a reply
// An HC-SR04's echo rises this long after the trigger pulse the firmware gives.
constexpr double EchoDelayMs = 0.25;
constexpr double TriggerMs = 0.012;
constexpr double MsPerCount = 0.0005;

struct Floor
{
    double wire = 0;
    double pulse = 0;
    double travel = 0;    // and ringing
    double crossRest = 0; // from the left ping to the right one
    double rightEcho = 0;
    double interval = 0;
    double sensorRest = 0;
    double total = 0; // each shot's longest way, summed
};

double echoMs(int raw)
{
    return TriggerMs + EchoDelayMs + qMin(raw, int(NO_ECHO)) * MsPerCount;
}

// The floor of each shot of a sweep, summed. A shot's chain of exchanges and
// waits runs one after the other; a sensor pinged again sooner than its rest
// makes the shot wait for it.
Floor sweepFloor(int shots, double intervalMs)
{
    const Scene room = Scene::defaultRoom();
    SweepPath path;
    Floor floor;
    int previous = 90;
    for (int shot = 0; shot < shots; ++shot) {
        const int angle = path.angle();
        const auto [left, right] = room.ranges(angle);
        const double wire = ShotBytes * BitsPerByte / LINE_BAUD * 1000;
        const double pulse = (SERVO_MIN_US + (SERVO_MAX_US - SERVO_MIN_US) * angle / 180.0) / 1000;
        const double travel =
            qAbs(angle - previous) * 1000.0 / SERVO_DEG_PER_S + SERVO_RING_US / 1000.0;
        const double crossRest = qMax(echoMs(left), CROSS_REST_US / 1000.0);
        const double chain = wire + pulse + travel + crossRest + echoMs(right) + intervalMs;
        floor.wire += wire;
        floor.pulse += pulse;
        floor.travel += travel;
        floor.crossRest += crossRest;
        floor.rightEcho += echoMs(right);
        floor.interval += intervalMs;
        floor.sensorRest += SENSOR_REST_US / 1000.0;
        floor.total += qMax(chain, SENSOR_REST_US / 1000.0);
        previous = angle;
        path.advance();
    }
    return floor;
}

void report(const char *what, double ms, const Floor &floor, int shots)
{
    const double perShot = ms / shots;
    const double floorPerShot = floor.total / shots;
    std::printf("%s, %d shots: %.2f ms a shot\n", what, shots, perShot);
    std::printf("  floor %.2f ms a shot, the longer of the chain (wire %.2f, servo pulse %.2f, "
                "travel and ringing %.2f, left ping to right ping %.2f, right echo %.2f, "
                "interval %.2f) and a sensor's rest %.2f\n",
                floorPerShot, floor.wire / shots, floor.pulse / shots, floor.travel / shots,
                floor.crossRest / shots, floor.rightEcho / shots, floor.interval / shots,
                floor.sensorRest / shots);
    const double ratio = perShot / floorPerShot;
    std::printf("  ratio %.3f   goal <= %.2f  %s\n", ratio, Goal, ratio <= Goal ? "met" : "MISSED");
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QProcess board;
    board.start(QStringLiteral(AVRBOARD), QStringList());
    QString device;
    QByteArray said;
    while (device.isEmpty() && board.waitForReadyRead(10000)) {
        said += board.readAllStandardOutput();
        device = QRegularExpression(QStringLiteral("^avrboard: device (\\S+)$"),
                                    QRegularExpression::MultilineOption)
                     .match(QString::fromLocal8Bit(said))
                     .captured(1);
    }
    if (device.isEmpty()) {
        std::fprintf(stderr, "avrboard: %s\n", board.readAllStandardError().constData());
        return 1;
    }

    const int shots = 2 * SweepPath().width() + 1;
    double windowMs = 0;
    {
        MainWindowImpl window;
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return 1;
        window.choosePort(device);
        windowMs = runSeries(window);
    }
    const ScanRun scan = runSonarscan("bench_avrboard", {"--port", device.toLocal8Bit(), "--sweep",
                                                         "--interval", "0", "--quiet"});
    ::kill(pid_t(board.processId()), SIGTERM);
    board.waitForFinished(5000);
    if (!scan.ok)
        return 1;

    report("180-degree series in the window against avrboard", windowMs,
           sweepFloor(shots, WindowIntervalMs), shots);
    // The process's start and its handshake are a shot's time or two.
    report("sonarscan --sweep --interval 0 against avrboard, the whole process", scan.wallMs,
           sweepFloor(shots, 0), shots);
    return 0;
}
