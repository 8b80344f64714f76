// SPDX-License-Identifier: MIT
// The board firmware on the bench that avrboard models: servos with their own
// pulse range, deadband and speed, sensors that hear each other's sound or
// are missing, a supply that sags, and a line that carries junk. Each case
// reads the bytes on the wire and avrboard's log of the pins.
#include "boardprocess.h"
#include "protocol.h"
#include "rawline.h"
#include "scene.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

// A wall straight ahead at 1.2 m, and everything beyond the sensors' reach.
const char NearWall[] = "wall -3000 1200 3000 1200\n";
const char FarWall[] = "wall -3000 5000 3000 5000\n";

const QByteArray servoOk = protocol::reply(ST_SERVO_OK);

QByteArray greeting(unsigned char cause, unsigned char before)
{
    return protocol::reply(ST_INIT_OK, cause, 1, before, 0);
}

// avrboard with its pin log, and a raw line to it.
class Bench
{
public:
    explicit Bench(const QString &logFile) : logFile(logFile) {}

    bool start(const QStringList &arguments)
    {
        device = board.start(arguments + QStringList{"--pin-log", logFile});
        if (device.isEmpty()) {
            qWarning("%s", qPrintable(board.output()));
            return false;
        }
        return line.open(device);
    }

    QByteArray exchange(const QByteArray &request, int replies = 1, int timeoutMs = 3000)
    {
        line.write(request);
        return line.read(replies * protocol::ReplySize, timeoutMs);
    }

    // The log's lines that match `pattern`, each as its captured numbers;
    // the board is stopped first, so that the log is complete.
    QList<QList<double>> logged(const QString &pattern)
    {
        board.stop();
        QFile file(logFile);
        QList<QList<double>> found;
        // A hexadecimal byte, a number, or the line's way: 0 in, 1 out.
        const auto number = [](const QString &text) {
            if (text == "in" || text == "out")
                return text == "out" ? 1.0 : 0.0;
            return text.startsWith("0x") ? double(text.toInt(nullptr, 16)) : text.toDouble();
        };
        if (!file.open(QIODevice::ReadOnly))
            return found;
        const QRegularExpression expression(pattern);
        while (!file.atEnd()) {
            const QRegularExpressionMatch match =
                expression.match(QString::fromUtf8(file.readLine()));
            if (!match.hasMatch())
                continue;
            QList<double> numbers;
            for (int i = 1; i <= expression.captureCount(); ++i)
                numbers.append(number(match.captured(i)));
            found.append(numbers);
        }
        return found;
    }

    BoardProcess board{QStringLiteral(AVRBOARD)};
    RawLine line;
    QString device;

private:
    QString logFile;
};

// From each request's last byte to its reply's last, in simulated ms, of a
// pin log's line bytes (time, 0 in or 1 out).
QList<double> exchangeTimes(const QList<QList<double>> &bytes)
{
    QList<double> waits;
    double requestEnd = -1;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const bool out = bytes.at(i).at(1) == 1;
        const bool last = i + 1 == bytes.size() || (bytes.at(i + 1).at(1) == 1) != out;
        if (!last)
            continue;
        if (!out)
            requestEnd = bytes.at(i).at(0);
        else if (requestEnd >= 0)
            waits << bytes.at(i).at(0) - requestEnd;
    }
    return waits;
}

} // namespace

class tst_Firmware : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pulseWidths_data();
    void pulseWidths();
    void deadband_data();
    void deadband();
    void framesNeverShort();
    void noCrossTalk();
    void pingsOnceRested();
    void unpluggedSensor_data();
    void unpluggedSensor();
    void burstDuringMove_data();
    void burstDuringMove();
    void slowestRepliesInsideWindow_data();
    void slowestRepliesInsideWindow();
    void measuresOnceSettled_data();
    void measuresOnceSettled();
    void restartCause();
    void bootState();

private:
    QString log() const { return dir.filePath(QStringLiteral("pins.log")); }

    QTemporaryDir dir;
};

void tst_Firmware::initTestCase()
{
    QVERIFY(dir.isValid());
    for (const auto &[name, text] :
         {std::pair("near.txt", NearWall), std::pair("far.txt", FarWall)}) {
        QFile file(dir.filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(text) == qint64(qstrlen(text)));
    }
}

void tst_Firmware::pulseWidths_data()
{
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<int>("angle");
    QTest::addColumn<double>("us");
    const QString fitted = FIRMWARE_DEFAULT;
    const QString narrow = FIRMWARE_NARROW;
    QTest::newRow("0 degrees") << fitted << 0 << 544.0;
    // 10.31 us a degree, to the half microsecond: rounded up at 1, down at 5.
    QTest::newRow("1 degree") << fitted << 1 << 554.5;
    QTest::newRow("5 degrees") << fitted << 5 << 595.5;
    QTest::newRow("90 degrees") << fitted << 90 << 1472.0;
    QTest::newRow("180 degrees") << fitted << 180 << 2400.0;
    // Built for a 1 to 2 ms servo, turned the other way, 20 us trimmed.
    QTest::newRow("other servo, 0 degrees") << narrow << 0 << 2020.0;
    QTest::newRow("other servo, 5 degrees") << narrow << 5 << 1992.0;
    QTest::newRow("other servo, 180 degrees") << narrow << 180 << 1020.0;
}

// OC1A's high time for an angle, as the servo measures it.
void tst_Firmware::pulseWidths()
{
    QFETCH(QString, firmware);
    QFETCH(int, angle);
    QFETCH(double, us);
    Bench bench(log());
    QVERIFY(bench.start({"--fast", firmware}));
    QCOMPARE(bench.exchange(protocol::request(CMD_SERVO, quint8(angle))), servoOk);
    const QList<QList<double>> pulses = bench.logged(QStringLiteral("pulse ([0-9.]+) us"));
    QVERIFY(!pulses.isEmpty());
    QCOMPARE(pulses.last().first(), us);
}

void tst_Firmware::deadband_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("moves");
    QTest::newRow("1 degree, 544 to 2400 us") << QStringList{FIRMWARE_DEFAULT} << 1 << true;
    // 5.6 us a degree, under the servo's deadband of 10 us.
    const QStringList narrow{FIRMWARE_NARROW, "--servo-us", "1000:2000"};
    QTest::newRow("1 degree, 1 to 2 ms") << narrow << 1 << false;
    QTest::newRow("2 degrees, 1 to 2 ms") << narrow << 2 << true;
}

// A servo ignores a change of pulse smaller than its deadband: steps of one
// degree must be wider than that.
void tst_Firmware::deadband()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, step);
    QFETCH(bool, moves);
    Bench bench(log());
    QVERIFY(bench.start(QStringList{"--fast"} + arguments));
    const QByteArray measure = protocol::request(CMD_MEASURE, 0);
    // Measured twice, so that the servo has surely arrived from wherever it was.
    QCOMPARE(bench.exchange(protocol::request(CMD_SERVO, 60)), servoOk);
    QCOMPARE(bench.exchange(measure).size(), protocol::ReplySize);
    QCOMPARE(bench.exchange(measure).size(), protocol::ReplySize);
    QCOMPARE(bench.exchange(protocol::request(CMD_SERVO, quint8(60 + step))), servoOk);
    QCOMPARE(bench.exchange(measure).size(), protocol::ReplySize);
    const QList<QList<double>> pings = bench.logged(QStringLiteral("ping left at ([0-9.]+) deg"));
    QCOMPARE(pings.size(), 3);
    // The second build turns the other way.
    const double turned = qAbs(pings.at(2).first() - pings.at(1).first());
    QVERIFY2(moves ? qAbs(turned - step) < 0.3 : qAbs(turned) < 0.01,
             qPrintable(QStringLiteral("turned %1 degrees").arg(turned)));
}

// A servo frame is never shorter than 20 ms, so that no servo buzzes, and
// at most 40 ms, while the next move is awaited: a move asked for in that
// time starts its frame at once, instead of at the end of a fresh period.
void tst_Firmware::framesNeverShort()
{
    Bench bench(log());
    QVERIFY(bench.start({"--fast"}));
    QProcess sonarscan;
    sonarscan.start(QStringLiteral(SONARSCAN),
                    {"--port", bench.device, "--width", "40", "--quiet"});
    QVERIFY(sonarscan.waitForFinished(60000));
    QCOMPARE(sonarscan.exitCode(), 0);
    const QList<QList<double>> frames = bench.logged(QStringLiteral("frame ([0-9.]+) ms"));
    QVERIFY(frames.size() > 100);
    double shortest = 1e9;
    double longest = 0;
    for (qsizetype i = 1; i < frames.size(); ++i) {
        shortest = qMin(shortest, frames.at(i).first());
        longest = qMax(longest, frames.at(i).first());
    }
    QVERIFY2(shortest >= 20 && longest > 20.5 && longest <= 40.1,
             qPrintable(QStringLiteral("frames from %1 to %2 ms").arg(shortest).arg(longest)));
}

// At 1.2 m the left sensor's sound comes back a second time at 2.4 m: the
// right sensor must not be listening by then, nor hear the first echo.
void tst_Firmware::noCrossTalk()
{
    Bench bench(log());
    QVERIFY(bench.start({"--fast", "--scene", dir.filePath("near.txt")}));
    Scene scene;
    QString error;
    QVERIFY(scene.parse(QLatin1String(NearWall), "near", &error));
    QCOMPARE(bench.exchange(protocol::request(CMD_SERVO, 90)), servoOk);
    const auto [left, right] = scene.ranges(90);
    for (int shot = 0; shot < 3; ++shot) {
        const QByteArray reply = bench.exchange(protocol::request(CMD_MEASURE, 0));
        QVERIFY2(qAbs(protocol::leftRange(reply) - left) <= 1, reply.toHex(' ').constData());
        QVERIFY2(qAbs(protocol::rightRange(reply) - right) <= 1, reply.toHex(' ').constData());
    }
    QCOMPARE(bench.logged(QStringLiteral("(the other's echo)")).size(), 0);
}

// Paced as the window paces a series, 20 ms after each measurement reply,
// at real time: each ping comes once its rests allow and the request and the
// servo are there, no later. A rest counted on a clock that lost time when a
// move started the servo's period afresh would add up to a period a shot.
void tst_Firmware::pingsOnceRested()
{
    Bench bench(log());
    QVERIFY(bench.start({}));
    for (int angle = 90; angle < 98; ++angle) {
        QCOMPARE(bench.exchange(protocol::request(CMD_SERVO, quint8(angle))), servoOk);
        QCOMPARE(bench.exchange(protocol::request(CMD_MEASURE, 0)).size(), protocol::ReplySize);
        QTest::qSleep(20);
    }
    const QList<QList<double>> left = bench.logged(QStringLiteral("^([0-9.]+) ping left "));
    const QList<QList<double>> right = bench.logged(QStringLiteral("^([0-9.]+) ping right "));
    const QList<QList<double>> in = bench.logged(QStringLiteral("^([0-9.]+) in "));
    QCOMPARE(left.size(), 8);
    QCOMPARE(right.size(), 8);
    QCOMPARE(in.size(), 16 * protocol::RequestSize);
    for (int shot = 1; shot < 8; ++shot) {
        const double request = in.at((2 * shot + 2) * protocol::RequestSize - 1).first();
        const double leftAt = left.at(shot).first();
        const double rightAt = right.at(shot).first();
        const double leftDue =
            qMax(qMax(left.at(shot - 1).first() + 60, right.at(shot - 1).first() + 23.5), request);
        const double rightDue = qMax(right.at(shot - 1).first() + 60, leftAt + 23.5);
        const QString times = QStringLiteral("shot %1: left ping at %2 ms, due %3; right at %4, "
                                             "due %5")
                                  .arg(shot)
                                  .arg(leftAt)
                                  .arg(leftDue)
                                  .arg(rightAt)
                                  .arg(rightDue);
        QVERIFY2(leftAt >= leftDue - 0.01 && leftAt < leftDue + 1, qPrintable(times));
        QVERIFY2(rightAt >= rightDue - 0.01 && rightAt < rightDue + 1, qPrintable(times));
    }
}

void tst_Firmware::unpluggedSensor_data()
{
    QTest::addColumn<QString>("side");
    QTest::newRow("left") << "left";
    QTest::newRow("right") << "right";
}

// A missing sensor's echo input, pulled up, reads as stuck high: no echo,
// after the whole 60 ms the firmware waits for an echo to end, timed from the
// request's last byte to the reply's last on the simulated line.
void tst_Firmware::unpluggedSensor()
{
    QFETCH(QString, side);
    Bench bench(log());
    QVERIFY(bench.start({"--fast", "--unplug", side}));
    QCOMPARE(bench.exchange(protocol::request(CMD_SERVO, 90)), servoOk);
    const auto [left, right] = Scene::defaultRoom().ranges(90);
    const bool leftOut = side == "left";
    const int shots = 3;
    for (int shot = 0; shot < shots; ++shot) {
        QCOMPARE(bench.exchange(protocol::request(CMD_MEASURE, 0)),
                 protocol::measureReply(leftOut ? RAW_OUT_OF_RANGE : left,
                                        leftOut ? right : RAW_OUT_OF_RANGE));
    }
    const QList<double> waits = exchangeTimes(bench.logged(QStringLiteral("^([0-9.]+) (in|out) ")));
    QCOMPARE(waits.size(), shots + 1);
    // The servo's exchange first, then each measurement's.
    for (int shot = 1; shot <= shots; ++shot)
        QVERIFY2(waits.at(shot) >= 60, qPrintable(QStringLiteral("%1 ms").arg(waits.at(shot))));
}

void tst_Firmware::burstDuringMove_data()
{
    QTest::addColumn<QByteArray>("burst");
    QTest::addColumn<QByteArray>("replies");
    QByteArray junk;
    for (char byte = 0; byte < 40; ++byte)
        junk.append(byte);
    const QByteArray init = protocol::request(CMD_INIT, 0);
    QTest::newRow("40 junk bytes, then INIT") << junk + init << servoOk + greeting(1, 0);
    // Seven requests wait behind a move; the rest are lost.
    QByteArray greetings;
    for (int i = 0; i < 7; ++i)
        greetings += greeting(1, quint8(i));
    QTest::newRow("ten INITs") << init.repeated(10) << servoOk + greetings;
}

// What the host sends while the servo crosses 180 degrees waits for it, as
// far as it can, whole requests only.
void tst_Firmware::burstDuringMove()
{
    QFETCH(QByteArray, burst);
    QFETCH(QByteArray, replies);
    Bench bench(log());
    QVERIFY(bench.start({}));
    QCOMPARE(bench.exchange(protocol::request(CMD_SERVO, 0)), servoOk);
    bench.line.write(protocol::request(CMD_SERVO, 180) + burst);
    QCOMPARE(bench.line.read(int(replies.size()), 3000).toHex(' '), replies.toHex(' '));
    QCOMPARE(bench.line.read(1, 300).toHex(' '), QByteArray());
}

void tst_Firmware::slowestRepliesInsideWindow_data()
{
    QTest::addColumn<QStringList>("board");
    QTest::newRow("SG90") << QStringList();
    // 600 ms from 0 to 180 degrees, and the frame and settling on top: longer
    // than the window.
    QTest::newRow("slow servo") << QStringList{FIRMWARE_SLOW, "--servo-speed", "0.3"};
}

// The longest servo moves, end to end, and measurements that hear nothing on
// either side are each answered within 600 ms of the request on the simulated
// line. The host waits as long as the simulation takes: a sanitized or busy
// avrboard may run slower than real time, and what counts is its own clock.
void tst_Firmware::slowestRepliesInsideWindow()
{
    QFETCH(QStringList, board);
    Bench bench(log());
    QVERIFY(bench.start(QStringList{"--fast", "--scene", dir.filePath("far.txt")} + board));
    const QByteArray nothing = protocol::measureReply(RAW_OUT_OF_RANGE, RAW_OUT_OF_RANGE);
    const QByteArray measure = protocol::request(CMD_MEASURE, 0);
    QCOMPARE(bench.exchange(protocol::request(CMD_SERVO, 0), 1, 10000), servoOk);
    QCOMPARE(bench.exchange(measure, 1, 10000), nothing);
    QCOMPARE(bench.exchange(protocol::request(CMD_SERVO, 180), 1, 10000), servoOk);
    QCOMPARE(bench.exchange(measure, 1, 10000), nothing);
    QCOMPARE(bench.exchange(measure, 1, 10000), nothing);
    const QList<double> waits = exchangeTimes(bench.logged(QStringLiteral("^([0-9.]+) (in|out) ")));
    QCOMPARE(waits.size(), 5);
    for (const double ms : waits)
        QVERIFY2(ms < 600, qPrintable(QStringLiteral("%1 ms").arg(ms)));
}

void tst_Firmware::measuresOnceSettled_data()
{
    QTest::addColumn<QStringList>("board");
    QTest::addColumn<double>("degreesPerMs");
    QTest::newRow("SG90") << QStringList() << 0.6;
    // Acknowledged before it arrives: the measurement must still wait for it.
    QTest::newRow("slow servo") << QStringList{FIRMWARE_SLOW, "--servo-speed", "0.3"} << 0.3;
}

// A measurement after a move across 180 degrees pings where the servo was
// sent, once it has arrived and the sensors on its horn have stopped ringing
// (1.5 ms), however early the move was acknowledged.
void tst_Firmware::measuresOnceSettled()
{
    QFETCH(QStringList, board);
    QFETCH(double, degreesPerMs);
    Bench bench(log());
    QVERIFY(bench.start(QStringList{"--fast"} + board));
    const QByteArray measure = protocol::request(CMD_MEASURE, 0);
    QCOMPARE(bench.exchange(protocol::request(CMD_SERVO, 0), 1, 10000), servoOk);
    QCOMPARE(bench.exchange(measure, 1, 10000).size(), protocol::ReplySize);
    QCOMPARE(bench.exchange(protocol::request(CMD_SERVO, 180), 1, 10000), servoOk);
    QCOMPARE(bench.exchange(measure, 1, 10000).size(), protocol::ReplySize);
    // The servo sets off at the end of the first 2400 us pulse.
    const QList<QList<double>> pulses =
        bench.logged(QStringLiteral("^([0-9.]+) pulse ([0-9.]+) us"));
    const QList<QList<double>> pings =
        bench.logged(QStringLiteral("^([0-9.]+) ping (?:left|right) at ([0-9.]+) deg"));
    const auto setOff =
        std::find_if(pulses.cbegin(), pulses.cend(),
                     [](const QList<double> &pulse) { return pulse.at(1) == 2400; });
    QVERIFY(setOff != pulses.cend());
    QCOMPARE(pings.size(), 4);
    const double arrived = setOff->at(0) + 180 / degreesPerMs;
    for (qsizetype i = 2; i < pings.size(); ++i) {
        const QString ping = QStringLiteral("ping at %1 ms, %2 degrees; arrived at %3 ms")
                                 .arg(pings.at(i).at(0))
                                 .arg(pings.at(i).at(1))
                                 .arg(arrived);
        QVERIFY2(pings.at(i).at(1) == 180 && pings.at(i).at(0) >= arrived + 1.5 - 0.002,
                 qPrintable(ping));
    }
}

// The INIT reply says why the board last started, and how many greetings
// came before since: a brown-out at the second move shows, once.
void tst_Firmware::restartCause()
{
    Bench bench(log());
    QVERIFY(bench.start({"--fast", "--brown-out-at", "2"}));
    const QByteArray init = protocol::request(CMD_INIT, 0);
    QCOMPARE(bench.exchange(init), greeting(1, 0));
    QCOMPARE(bench.exchange(init), greeting(1, 1));
    QCOMPARE(bench.exchange(protocol::request(CMD_SERVO, 30)), servoOk);
    bench.exchange(protocol::request(CMD_SERVO, 60), 1, 1000);
    QCOMPARE(bench.exchange(init), greeting(4, 0));
    QCOMPARE(bench.exchange(init), greeting(4, 1));
}

// After boot the watchdog runs (500 ms), and the line's bytes take the
// 173.6 us of 57600 baud, as avrboard times them.
void tst_Firmware::bootState()
{
    Bench bench(log());
    QVERIFY(bench.start({"--fast"}));
    const QList<QList<double>> boot =
        bench.logged(QStringLiteral("byte ([0-9.]+) us, watchdog WDTCSR (0x[0-9a-f]{2})"));
    QCOMPARE(boot.size(), 1);
    const double byteUs = boot.first().at(0);
    QVERIFY2(qAbs(byteUs / 173.6 - 1) < 0.02, qPrintable(QString::number(byteUs)));
    // WDE with WDP2 and WDP0: a reset after 500 ms without a word.
    QCOMPARE(int(boot.first().at(1)) & 0x2F, 0x0D);
}

QTEST_GUILESS_MAIN(tst_Firmware)
#include "tst_firmware.moc"
