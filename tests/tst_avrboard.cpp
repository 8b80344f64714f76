// SPDX-License-Identifier: MIT
// The board firmware run in avrboard, spoken to as the programs and board
// builders speak to it: sonarscan end to end beside sonarboard, the frames
// byte for byte, and avrboard's own refusals and stops.
#include "boardlink.h"
#include "boardprocess.h"
#include "protocol.h"
#include "rawline.h"
#include "scene.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// A post and a short wall: most angles hear nothing.
const char SparseScene[] = "post 300 900 60\nwall -800 600 -500 900\n";
// Everything beyond the sensors' reach.
const char FarScene[] = "wall -3000 2500 3000 2500\n";
// A wall the sensors hear, beyond what a range can say.
const char BeyondScene[] = "wall -3000 2000 3000 2000\n";

struct Row
{
    int angle = 0;
    int left = 0;
    int right = 0;
};

// The angle and raw ranges of every row of a recording.
QList<Row> readRows(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<Row> rows;
    QList<QByteArray> header;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.startsWith('#') || line.isEmpty())
            continue;
        const QList<QByteArray> cells = line.split(',');
        if (header.isEmpty()) {
            header = cells;
            continue;
        }
        const auto cell = [&](const char *name) {
            return cells.value(header.indexOf(name)).toInt();
        };
        rows.append({cell("angle_deg"), cell("left_raw"), cell("right_raw")});
    }
    return rows;
}

} // namespace

class tst_Avrboard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void endToEnd_data();
    void endToEnd();
    void frames_data();
    void frames();
    void linkSpeaksToFirmware();
    void refusesBadStart_data();
    void refusesBadStart();
    void stopsCleanlyOnSignal_data();
    void stopsCleanlyOnSignal();
    void resetsOnOpen();
    void sonarscanWaitsOutTheBoot();
    void sonarscanTellsRestart_data();
    void sonarscanTellsRestart();

private:
    QString scene(const QString &name) const;
    int scan(const QString &device, const QString &csv);

    QTemporaryDir dir;
};

void tst_Avrboard::initTestCase()
{
    QVERIFY(dir.isValid());
    for (const auto &[name, text] : {std::pair("sparse", SparseScene), std::pair("far", FarScene),
                                     std::pair("beyond", BeyondScene)}) {
        QFile file(scene(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(text) == qint64(qstrlen(text)));
    }
}

QString tst_Avrboard::scene(const QString &name) const
{
    return dir.filePath(name + QStringLiteral(".txt"));
}

// A 60-degree sweep; sonarscan's exit status.
int tst_Avrboard::scan(const QString &device, const QString &csv)
{
    QProcess sonarscan;
    sonarscan.start(QStringLiteral(SONARSCAN),
                    {"--port", device, "--width", "60", "--quiet", "--csv", csv});
    if (!sonarscan.waitForFinished(120000))
        return -1;
    if (sonarscan.exitCode() != 0)
        qWarning("%s", sonarscan.readAllStandardError().constData());
    return sonarscan.exitStatus() == QProcess::NormalExit ? sonarscan.exitCode() : -1;
}

void tst_Avrboard::endToEnd_data()
{
    QTest::addColumn<QString>("sceneName");
    QTest::addColumn<QStringList>("board"); // the firmware and the servo it drives
    QTest::newRow("demo room") << QString() << QStringList();
    QTest::newRow("sparse scene") << "sparse" << QStringList();
    QTest::newRow("slow servo") << QString() << QStringList{FIRMWARE_SLOW, "--servo-speed", "0.3"};
}

// Every raw pair the firmware measures is sonarboard's for the same room,
// within one count.
void tst_Avrboard::endToEnd()
{
    QFETCH(QString, sceneName);
    QFETCH(QStringList, board);
    const QStringList sceneArguments =
        sceneName.isEmpty() ? QStringList() : QStringList{"--scene", scene(sceneName)};

    BoardProcess avr(QStringLiteral(AVRBOARD));
    const QString avrDevice = avr.start(QStringList{"--fast"} + sceneArguments + board);
    QVERIFY2(!avrDevice.isEmpty(), qPrintable(avr.output()));
    BoardProcess emulated(QStringLiteral(SONARBOARD));
    const QString emulatedDevice = emulated.start(sceneArguments);
    QVERIFY2(!emulatedDevice.isEmpty(), qPrintable(emulated.output()));

    const QString avrCsv = dir.filePath("avr.csv");
    const QString emulatedCsv = dir.filePath("emulated.csv");
    QCOMPARE(scan(avrDevice, avrCsv), 0);
    QCOMPARE(scan(emulatedDevice, emulatedCsv), 0);

    const QList<Row> measured = readRows(avrCsv);
    const QList<Row> expected = readRows(emulatedCsv);
    QCOMPARE(measured.size(), 121);
    QCOMPARE(expected.size(), measured.size());
    int echoes = 0;
    for (qsizetype i = 0; i < measured.size(); ++i) {
        const Row &got = measured.at(i);
        const Row &want = expected.at(i);
        const QByteArray where = QStringLiteral("row %1, angle %2: %3/%4, sonarboard %5/%6")
                                     .arg(i)
                                     .arg(got.angle)
                                     .arg(got.left)
                                     .arg(got.right)
                                     .arg(want.left)
                                     .arg(want.right)
                                     .toUtf8();
        QVERIFY2(got.angle == want.angle, where.constData());
        QVERIFY2(qAbs(got.left - want.left) <= 1, where.constData());
        QVERIFY2(qAbs(got.right - want.right) <= 1, where.constData());
        echoes += want.left < RAW_OUT_OF_RANGE;
    }
    // The sparse room must also show the firmware's "no echo".
    QVERIFY(echoes > 0);
    QCOMPARE(echoes == measured.size(), sceneName.isEmpty());
    QCOMPARE(avr.stop(), 0);
}

void tst_Avrboard::frames_data()
{
    QTest::addColumn<QString>("sceneName");
    QTest::addColumn<QList<QByteArray>>("written"); // parts, 30 ms apart
    QTest::addColumn<QByteArray>("expected");

    using protocol::request;
    const QByteArray init = request(CMD_INIT, 0);
    // Version 1.0, the first greeting since the board was powered on.
    const QByteArray version = protocol::reply(ST_INIT_OK, 0x01, 1, 0, 0);
    const QByteArray retry = protocol::reply(ST_RETRY);
    const QByteArray moved = protocol::reply(ST_SERVO_OK);
    const Scene room = Scene::defaultRoom();
    const auto measured = [&](int angle) {
        const auto [left, right] = room.ranges(angle);
        return protocol::measureReply(left, right);
    };
    QByteArray badChecksum = init;
    badChecksum[3] = char(badChecksum.at(3) ^ 0x01);

    QTest::newRow("handshake") << QString() << QList{init} << version;
    QTest::newRow("measurement straight ahead")
        << QString() << QList{request(CMD_MEASURE, 0)} << measured(90);
    QTest::newRow("move, then measure")
        << QString() << QList{request(CMD_SERVO, 30) + request(CMD_MEASURE, 0)}
        << moved + measured(30);
    QTest::newRow("bad checksum") << QString() << QList{badChecksum} << retry;
    QTest::newRow("garbage before the start byte")
        << QString() << QList{QByteArray("\x00\xFF\x1A\x42", 4) + init} << version;
    // Dropped after a pause: it must not swallow the next request.
    QTest::newRow("fragment, then a request") << QString() << QList{init.left(2), init} << version;
    QByteArray greetings;
    for (int i = 0; i < 13; ++i)
        greetings += protocol::reply(ST_INIT_OK, 0x01, 1, quint8(i), 0);
    // Every pause ends its fragment, wherever the board's gap timer stands
    // after wrapping in it.
    QList<QByteArray> fragments;
    for (int i = 0; i < 8; ++i)
        fragments << init.left(1 + i % 3) << init;
    QTest::newRow("eight fragments, each then a request")
        << QString() << fragments << greetings.left(8 * protocol::ReplySize);
    QTest::newRow("52 bytes back to back") << QString() << QList{init.repeated(13)} << greetings;
    QTest::newRow("unknown command") << QString() << QList{request(0x42, 0)} << retry;
    QTest::newRow("angle 200 is 180")
        << QString() << QList{request(CMD_SERVO, 200) + request(CMD_MEASURE, 0)}
        << moved + measured(180);
    QTest::newRow("out-of-range scene")
        << "far" << QList{request(CMD_MEASURE, 0)}
        << protocol::measureReply(RAW_OUT_OF_RANGE, RAW_OUT_OF_RANGE);
    QTest::newRow("wall at 2 m") << "beyond" << QList{request(CMD_MEASURE, 0)}
                                 << protocol::measureReply(RAW_OUT_OF_RANGE, RAW_OUT_OF_RANGE);
}

// The bytes on the wire, request by request, as a board builder checks them.
void tst_Avrboard::frames()
{
    QFETCH(QString, sceneName);
    QFETCH(QList<QByteArray>, written);
    QFETCH(QByteArray, expected);

    BoardProcess avr(QStringLiteral(AVRBOARD));
    const QStringList arguments = sceneName.isEmpty()
                                      ? QStringList{"--fast"}
                                      : QStringList{"--fast", "--scene", scene(sceneName)};
    const QString device = avr.start(arguments);
    QVERIFY2(!device.isEmpty(), qPrintable(avr.output()));
    RawLine line;
    QVERIFY(line.open(device));
    for (qsizetype i = 0; i < written.size(); ++i) {
        if (i > 0)
            QTest::qSleep(30);
        QVERIFY(line.write(written.at(i)));
    }
    QCOMPARE(line.read(int(expected.size()), 3000).toHex(' '), expected.toHex(' '));
    QCOMPARE(line.read(1, 100).toHex(' '), QByteArray());
}

// The link library's own exchanges, as sonarpanel makes them, with the .hex
// that is flashed; measurement replies carry a status and checksum of their
// own, so a program can check them.
void tst_Avrboard::linkSpeaksToFirmware()
{
    BoardProcess avr(QStringLiteral(AVRBOARD));
    const QString device = avr.start({"--fast", FIRMWARE_HEX});
    QVERIFY2(!device.isEmpty(), qPrintable(avr.output()));
    BoardLink link;
    QVERIFY(link.open(device).opened);
    QCOMPARE(link.initialise(), QVersionNumber(1, 0));
    const Scene room = Scene::defaultRoom();
    // The servo goes in steps of 15 degrees: a move takes the board under
    // 50 ms of its own time, where 90 degrees take some 170 ms, and so stays
    // inside the link's window even where a busy machine or the sanitizers
    // slow avrboard down below real time.
    int at = 90;
    for (const int angle : {0, 45, 135, 180}) {
        while (at != angle) {
            at += qBound(-15, angle - at, 15);
            QVERIFY2(link.moveServo(at), qPrintable(QString::number(at)));
        }
        const QByteArray reply = link.measure();
        QCOMPARE(reply.size(), protocol::ReplySize);
        QCOMPARE(quint8(reply.at(0)), FRAME_START);
        QVERIFY(protocol::checksumOk(reply));
        QCOMPARE(protocol::status(reply), protocol::measureReply(0, 0).at(1));
        const auto [left, right] = room.ranges(angle);
        QCOMPARE(protocol::leftRange(reply), left);
        QCOMPARE(protocol::rightRange(reply), right);
    }
}

void tst_Avrboard::refusesBadStart_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("reason");
    // 2 for a command line that cannot be carried out, 1 for a firmware refused.
    QTest::addColumn<int>("status");
    QTest::newRow("UART without double speed")
        << QStringList{FIRMWARE_NO_U2X}
        << "refused: the firmware runs UART0 at 58824 baud (UBRR0 16, U2X0 off), 2.12 % off "
           "the line's 57600"
        << 1;
    QTest::newRow("UART speed set before double speed")
        << QStringList{FIRMWARE_UBRR_FIRST}
        << "refused: the simulated UART0 sends a byte every 350.4 us, 101.9 % off the line's "
           "173.6 us"
        << 1;
    QTest::newRow("not a firmware") << QStringList{SONARSCAN} << "not an AVR firmware image" << 1;
    QTest::newRow("no such file") << QStringList{"missing.elf"} << "missing.elf: no such file" << 1;
    QTest::newRow("unknown option") << QStringList{"--reset-on-opn"}
                                    << "avrboard: Unknown option 'reset-on-opn'; see --help" << 2;
    QTest::newRow("two firmwares")
        << QStringList{FIRMWARE_HEX, FIRMWARE_HEX} << "unexpected argument" << 2;
    QTest::newRow("boot delay in seconds")
        << QStringList{"--boot-delay", "1s"} << "--boot-delay takes milliseconds" << 2;
}

// Refused before any device is named.
void tst_Avrboard::refusesBadStart()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, reason);
    QFETCH(int, status);
    BoardProcess avr(QStringLiteral(AVRBOARD));
    QVERIFY(avr.start(QStringList{"--fast"} + arguments).isEmpty());
    QCOMPARE(avr.finish(), status);
    const QString output = avr.output();
    QVERIFY2(output.contains(reason), qPrintable(output));
    QVERIFY2(!output.contains("device"), qPrintable(output));
}

void tst_Avrboard::stopsCleanlyOnSignal_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("SIGINT, real time") << SIGINT << QStringList();
    QTest::newRow("SIGTERM, fast") << SIGTERM << QStringList{"--fast"};
    QTest::newRow("SIGTERM, reset on open") << SIGTERM << QStringList{"--reset-on-open"};
}

void tst_Avrboard::stopsCleanlyOnSignal()
{
    QFETCH(int, signal);
    QFETCH(QStringList, arguments);
    const QString link = dir.filePath("board");
    BoardProcess avr(QStringLiteral(AVRBOARD));
    QVERIFY(!avr.start(arguments + QStringList{"--link", link}).isEmpty());
    QVERIFY(QFileInfo(link).isSymLink());
    ::kill(pid_t(avr.process.processId()), signal);
    QCOMPARE(avr.finish(), 0);
    QVERIFY(!QFileInfo::exists(link) && !QFileInfo(link).isSymLink());
}

// Opening the device resets the chip, which then ignores the line for its
// boot delay, every time it is opened.
void tst_Avrboard::resetsOnOpen()
{
    BoardProcess avr(QStringLiteral(AVRBOARD));
    const QString device = avr.start({"--reset-on-open", "--boot-delay", "700"});
    QVERIFY2(!device.isEmpty(), qPrintable(avr.output()));
    const QByteArray init = protocol::request(CMD_INIT, 0);
    for (int opening = 0; opening < 2; ++opening) {
        RawLine line;
        QVERIFY(line.open(device));
        QVERIFY(line.write(init));
        QCOMPARE(line.read(protocol::ReplySize, 400), QByteArray());
        // Version 1.0 after an external reset; byte 4 counts the greetings.
        QByteArray reply;
        QTRY_VERIFY_WITH_TIMEOUT((line.write(init), reply = line.read(protocol::ReplySize, 100),
                                  protocol::checksumOk(reply) && reply.size() == 7),
                                 3000);
        QCOMPARE(reply.left(4), protocol::reply(ST_INIT_OK, 0x02, 1, 0, 0).left(4));
        QCOMPARE(reply.at(5), '\0');
    }
}

// A board that resets on open, as an Uno does, is greeted until its boot is
// over: the very first sonarscan gets its shot.
void tst_Avrboard::sonarscanWaitsOutTheBoot()
{
    BoardProcess avr(QStringLiteral(AVRBOARD));
    const QString device = avr.start({"--reset-on-open"});
    QVERIFY2(!device.isEmpty(), qPrintable(avr.output()));
    QProcess sonarscan;
    const QString csv = dir.filePath("boot.csv");
    sonarscan.start(QStringLiteral(SONARSCAN),
                    {"--port", device, "--shots", "1", "--angle", "45", "--quiet", "--csv", csv});
    QVERIFY(sonarscan.waitForFinished(30000));
    QVERIFY2(sonarscan.exitCode() == 0, sonarscan.readAllStandardError().constData());
    const QList<Row> rows = readRows(csv);
    QCOMPARE(rows.size(), 1);
    const auto [left, right] = Scene::defaultRoom().ranges(45);
    QCOMPARE(rows.first().angle, 45);
    QCOMPARE(rows.first().left, left);
    QCOMPARE(rows.first().right, right);
}

void tst_Avrboard::sonarscanTellsRestart_data()
{
    QTest::addColumn<QStringList>("board");
    QTest::addColumn<QList<QStringList>>("scans");
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QList<int>>("told"); // lines telling it, in each scan's standard error
    const QStringList sweep{"--width", "40"};
    const QStringList shot{"--shots", "1"};
    // The first scan browns the board out; the next is the first to greet it since.
    QTest::newRow("brown-out") << QStringList{"--fast", "--brown-out-at", "3"}
                               << QList<QStringList>{sweep, shot, shot}
                               << "spadek napiecia zasilania (brown-out)" << QList<int>{0, 1, 0};
    QTest::newRow("reset on open")
        << QStringList{"--reset-on-open", "--boot-delay", "300"} << QList<QStringList>{shot, shot}
        << "sygnal RESET (przycisk albo otwarcie portu)" << QList<int>{1, 1};
}

// sonarscan tells a restart that its handshake found, once for each.
void tst_Avrboard::sonarscanTellsRestart()
{
    QFETCH(QStringList, board);
    QFETCH(QList<QStringList>, scans);
    QFETCH(QString, cause);
    QFETCH(QList<int>, told);
    BoardProcess avr(QStringLiteral(AVRBOARD));
    const QString device = avr.start(board);
    QVERIFY2(!device.isEmpty(), qPrintable(avr.output()));
    const QString line = "sonarscan: Plytka uruchomila sie ponownie: " + cause + "\n";
    for (qsizetype i = 0; i < scans.size(); ++i) {
        QProcess sonarscan;
        sonarscan.start(QStringLiteral(SONARSCAN), QStringList{"--port", device, "--quiet", "--csv",
                                                               dir.filePath("restart.csv")} +
                                                       scans.at(i));
        QVERIFY(sonarscan.waitForFinished(60000));
        const QString errors = QString::fromUtf8(sonarscan.readAllStandardError());
        // The shot at the brown-out goes unacknowledged, which the exit status tells.
        QCOMPARE(sonarscan.exitStatus(), QProcess::NormalExit);
        QVERIFY2(errors.count(line) == told.at(i),
                 qPrintable(QStringLiteral("scan %1:\n%2").arg(i).arg(errors)));
    }
}

QTEST_GUILESS_MAIN(tst_Avrboard)
#include "tst_avrboard.moc"
