// SPDX-License-Identifier: MIT
#include "boardemulator.h"
#include "protocol.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// The guard zone as sonarscan watches it, live and over a recording.
class tst_Zone : public QObject
{
    Q_OBJECT

private slots:
    void sonarscanTellsEntriesAndExits_data();
    void sonarscanTellsEntriesAndExits();
    void sonarscanZoneOutranksLostReplies();
    void sonarscanRefusesBadZone_data();
    void sonarscanRefusesBadZone();
};

namespace {

struct Run
{
    int code = -1;
    QStringList lines; // standard error's lines of sonarscan's own
};

Run scan(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(SONARSCAN), arguments);
    Run run;
    if (!process.waitForFinished(60000))
        process.kill();
    process.waitForFinished();
    if (process.exitStatus() == QProcess::NormalExit)
        run.code = process.exitCode();
    run.lines = QString::fromUtf8(process.readAllStandardError())
                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                    .filter(QRegularExpression(QStringLiteral("^sonarscan: ")));
    return run;
}

// Between 85 and 95 degrees both sensors hear an echo 5000 counts away, 425
// mm ahead of the axis on the beam; elsewhere one 8000 counts, 680 mm, away.
void watchedRoom(BoardEmulator &board)
{
    board.setRangeModel([](int angle) {
        return angle >= 85 && angle <= 95 ? std::pair(5000, 5000) : std::pair(8000, 8000);
    });
}

QString alarm(int shot, const char *bearing)
{
    return QStringLiteral("sonarscan: Alarm: echo w strefie ochronnej w strzale %1: oba, "
                          "kierunek %2\u00b0, 425 mm od osi")
        .arg(shot)
        .arg(QLatin1String(bearing));
}

QString clear(int shot)
{
    return QStringLiteral("sonarscan: Strefa ochronna znow pusta w strzale %1").arg(shot);
}

} // namespace

void tst_Zone::sonarscanTellsEntriesAndExits_data()
{
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("code");

    // A sweep of 40 degrees: up from 90 to 110 (shots 1 to 21), down to 70
    // (22 to 61), back to 90 (62 to 81). The echoes at 85 and 95 lie exactly
    // on the zone's bearings, and all of them on its near range.
    const QStringList entries{alarm(1, "90.0"), clear(7), alarm(36, "95.0"), clear(47),
                              alarm(76, "85.0")};
    QTest::newRow("on its edges") << "85:95:425:500" << entries << 5;
    QTest::newRow("bearings given reversed") << "95:85:425:500" << entries << 5;
    QTest::newRow("every echo inside, one entry")
        << "0:180:0:1000" << QStringList{alarm(1, "90.0")} << 5;
    QTest::newRow("a millimetre too far out") << "85:95:426:500" << QStringList() << 0;
    QTest::newRow("behind the head") << "-60:-120:0:1000" << QStringList() << 0;
}

// Live, then from the recording the scan wrote: the same lines and status.
void tst_Zone::sonarscanTellsEntriesAndExits()
{
    QFETCH(QString, zone);
    QFETCH(QStringList, lines);
    QFETCH(int, code);
    BoardEmulator board;
    watchedRoom(board);
    QVERIFY(board.start());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString csv = dir.filePath("watched.csv");

    const Run live = scan({"--port", board.portName(), "--width", "40", "--interval", "0", "--zone",
                           zone, "--csv", csv, "--quiet"});
    QCOMPARE(live.lines, lines);
    QCOMPARE(live.code, code);
    const Run replay = scan({"--from", csv, "--zone", zone});
    QCOMPARE(replay.lines, lines);
    QCOMPARE(replay.code, code);
}

// A watching script learns of the intruder first; the lost replies are told.
void tst_Zone::sonarscanZoneOutranksLostReplies()
{
    BoardEmulator board;
    watchedRoom(board);
    BoardEmulator::FaultSpec fault;
    fault.kind = BoardEmulator::Fault::Silent;
    fault.count = 2;
    fault.command = CMD_MEASURE;
    board.setFault(fault);
    QVERIFY(board.start());
    const Run run = scan({"--port", board.portName(), "--shots", "5", "--interval", "0", "--zone",
                          "80:100:0:500", "--csv", "-", "--quiet"});
    QCOMPARE(run.lines,
             (QStringList{alarm(3, "90.0"), "sonarscan: 2 z 5 strzalow bez odpowiedzi"}));
    QCOMPARE(run.code, 5);
}

void tst_Zone::sonarscanRefusesBadZone_data()
{
    QTest::addColumn<QStringList>("options");

    QTest::newRow("near beyond far") << QStringList{"--zone", "85:95:500:425"};
    QTest::newRow("three parts") << QStringList{"--zone", "85:95:425"};
    QTest::newRow("one bearing") << QStringList{"--zone", "85:85:0:500"};
    QTest::newRow("words") << QStringList{"--zone", "ahead"};
    QTest::newRow("twice") << QStringList{"--zone", "0:90:0:500", "--zone", "90:180:0:500"};
}

void tst_Zone::sonarscanRefusesBadZone()
{
    QFETCH(QStringList, options);
    for (const QStringList &run : {QStringList{"--demo"}, QStringList{"--from", "any.csv"}}) {
        const Run refused = scan(run + options);
        QCOMPARE(refused.code, 2);
        QCOMPARE(refused.lines.size(), 1);
        QVERIFY2(refused.lines.first().contains("--zone") &&
                     refused.lines.first().contains("--help"),
                 qPrintable(refused.lines.first()));
    }
}

QTEST_GUILESS_MAIN(tst_Zone)
#include "tst_zone.moc"
