// SPDX-License-Identifier: MIT
// Wall time per shot of a 180-degree "Seria" in the window against the board
// firmware in avrboard at real time, beside the physical floor of each shot:
// both exchanges on the wire, the servo's pulse, its settle for one degree,
// the two echoes of the demo room, the gap between the pings and the series'
// 20 ms interval.
#include "mainwindowimpl.h"
#include "scene.h"
#include "series.h"
#include "sweeppath.h"

#include <QApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <csignal>
#include <cstdio>

// The firmware's own timing, as it is built.
#include "ranger.h"
#include "servo.h"

namespace {

constexpr double Goal = 1.15;
constexpr double IntervalMs = 20;
constexpr double Baud = 57600;
constexpr double BitsPerByte = 10; // 8N1
constexpr double RequestBytes = 4;
constexpr double ReplyBytes = 7;
// An HC-SR04's echo rises this long after the trigger pulse the firmware gives.
constexpr double EchoDelayMs = 0.25;
constexpr double TriggerMs = 0.012;
constexpr double MsPerCount = 0.0005;

struct Floor
{
    double wire = 0;
    double pulse = 0;
    double settle = 0;
    double echoes = 0;
    double gap = 0;
    double interval = 0;

    double total() const { return wire + pulse + settle + echoes + gap + interval; }
};

double echoMs(int raw)
{
    return TriggerMs + EchoDelayMs + qMin(raw, int(NO_ECHO)) * MsPerCount;
}

// The floor of each shot of the series, summed. The firmware starts a servo
// period as soon as a move is asked for, so no wait for the next period is
// due, only the pulse itself (1 ms at 0 degrees to 2 ms at 180).
Floor seriesFloor(int shots)
{
    const Scene room = Scene::defaultRoom();
    SweepPath path;
    Floor floor;
    int previous = 90;
    for (int shot = 0; shot < shots; ++shot) {
        const int angle = path.angle();
        const auto [left, right] = room.ranges(angle);
        floor.wire += 2 * (RequestBytes + ReplyBytes) * BitsPerByte / Baud * 1000;
        floor.pulse += 1 + angle / 180.0;
        floor.settle += (SETTLE_BASE_US + qAbs(angle - previous) * SETTLE_PER_DEGREE_US) / 1000.0;
        floor.echoes += echoMs(left) + echoMs(right);
        floor.gap += PING_GAP_US / 1000.0;
        floor.interval += IntervalMs;
        previous = angle;
        path.advance();
    }
    return floor;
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

    MainWindowImpl window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    window.choosePort(device);
    const int shots = 2 * SweepPath().width() + 1;
    const double ms = runSeries(window);
    ::kill(pid_t(board.processId()), SIGTERM);
    board.waitForFinished(5000);

    const Floor floor = seriesFloor(shots);
    const double perShot = ms / shots;
    const double floorPerShot = floor.total() / shots;
    std::printf("180-degree series against avrboard, %d shots: %.2f ms a shot\n", shots, perShot);
    std::printf("physical floor %.2f ms a shot: wire %.2f, servo pulse %.2f, settle %.2f, "
                "echoes %.2f, gap %.2f, interval %.2f\n",
                floorPerShot, floor.wire / shots, floor.pulse / shots, floor.settle / shots,
                floor.echoes / shots, floor.gap / shots, floor.interval / shots);
    const double ratio = perShot / floorPerShot;
    std::printf("ratio %.3f   goal <= %.2f  %s\n", ratio, Goal, ratio <= Goal ? "met" : "MISSED");
    return 0;
}
