// SPDX-License-Identifier: MIT
// The rules of a series and of the measurement check, through the shot
// controller alone, against emulated boards.
#include "boardemulator.h"
#include "protocol.h"
#include "shotcontroller.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using Fault = BoardEmulator::Fault;

namespace {

constexpr int Angle = 150;

bool startBoard(BoardEmulator &board, Fault kind = Fault::None)
{
    board.setRangeModel([](int) { return std::make_pair(4000, 4100); });
    board.setFault(kind);
    return board.start();
}

bool connectTo(ShotController &controller, const BoardEmulator &board)
{
    return controller.open(board.portName()).opened && !controller.initialise().isNull();
}

// Every reply to a measurement the board's request to send it again, which
// is no reply.
BoardEmulator::FaultSpec silentMeasurements()
{
    BoardEmulator::FaultSpec spec;
    spec.kind = Fault::Retry;
    spec.command = CMD_MEASURE;
    return spec;
}

} // namespace

class tst_ShotController : public QObject
{
    Q_OBJECT

private slots:
    void checkLearnedPerBoard();
    void answeredShotEndsSilentRun();
    void seriesWaits20ms();
    void noShotWhileReopenGreets();
};

// The 8th well-formed reply in a row shows that a board fills them, and that
// is told once. A different board opened has shown nothing: one that leaves
// its replies unfilled is taken as it comes.
void tst_ShotController::checkLearnedPerBoard()
{
    BoardEmulator board;
    QVERIFY(startBoard(board));
    ShotController controller;
    QVERIFY(connectTo(controller, board));
    QList<Shot> taken;
    QList<qsizetype> announced;
    connect(&controller, &ShotController::shotTaken, this,
            [&](const Shot &shot) { taken << shot; });
    connect(&controller, &ShotController::measurementCheckingStarted, this,
            [&] { announced << taken.size(); });
    for (int shot = 0; shot < 12; ++shot)
        QVERIFY(controller.shoot(Angle));
    QCOMPARE(announced, QList<qsizetype>{8});
    QVERIFY(controller.measurementRepliesChecked());

    BoardEmulator unfilled;
    QVERIFY(startBoard(unfilled, Fault::NoChecksum));
    QVERIFY(connectTo(controller, unfilled));
    QVERIFY(!controller.measurementRepliesChecked());
    QVERIFY(controller.shoot(Angle));
    QVERIFY(taken.last().answered);
    QCOMPARE(taken.last().left, 4000);
    QCOMPARE(announced, QList<qsizetype>{8});
}

// Only 5 shots in a row without a reply end a series: four silent ones, one
// answered, again and again, run it to its end.
void tst_ShotController::answeredShotEndsSilentRun()
{
    BoardEmulator board;
    QVERIFY(startBoard(board));
    ShotController controller;
    QVERIFY(connectTo(controller, board));
    board.setFault(silentMeasurements());
    QList<Shot> taken;
    connect(&controller, &ShotController::shotTaken, this, [&](const Shot &shot) {
        taken << shot;
        // Shots 5 and 10 are answered.
        if (taken.size() % 5 == 4)
            board.setFault(Fault::None);
        else
            board.setFault(silentMeasurements());
    });
    QSignalSpy ended(&controller, &ShotController::seriesEnded);
    controller.startShots(Angle, 14);
    QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), 20000);
    QCOMPARE(ended.first().first().value<ShotController::SeriesEnd>(),
             ShotController::SeriesEnd::Complete);
    QCOMPARE(taken.size(), 14);
    for (qsizetype i = 0; i < taken.size(); ++i)
        QCOMPARE(taken.at(i).answered, i % 5 == 4);
}

// A series waits 20 ms after each shot's exchanges before the next: never
// much less, and with a quick board not twice as long at least once in a run.
void tst_ShotController::seriesWaits20ms()
{
    BoardEmulator board;
    QVERIFY(startBoard(board));
    ShotController controller;
    QVERIFY(connectTo(controller, board));
    QElapsedTimer clock;
    clock.start();
    QList<qint64> taken;
    QList<qint64> starting;
    connect(&controller, &ShotController::shotTaken, this, [&] { taken << clock.nsecsElapsed(); });
    connect(&controller, &ShotController::seriesShotStarting, this,
            [&] { starting << clock.nsecsElapsed(); });
    QSignalSpy ended(&controller, &ShotController::seriesEnded);
    controller.startShots(Angle, 25);
    QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), 20000);
    QCOMPARE(starting.size(), 25);
    QList<qint64> gapsUs;
    for (qsizetype i = 1; i < starting.size(); ++i)
        gapsUs << (starting.at(i) - taken.at(i - 1)) / 1000;
    const qint64 shortest = *std::min_element(gapsUs.begin(), gapsUs.end());
    QVERIFY2(shortest >= 18000 && shortest < 39000, qPrintable(QString::number(shortest)));
}

// A port opened while a series runs is greeted without a series shot in the
// middle, however long the greeting waits for a board that says nothing.
void tst_ShotController::noShotWhileReopenGreets()
{
    BoardEmulator first;
    QVERIFY(startBoard(first));
    BoardEmulator silent;
    QVERIFY(startBoard(silent, Fault::Silent));
    ShotController controller;
    controller.setResponsive(true);
    controller.setBootWait(300);
    QVERIFY(connectTo(controller, first));
    controller.startShots(Angle, 1000);
    QVERIFY(controller.isNextShotDue());

    QVERIFY(controller.open(silent.portName()).opened);
    QVERIFY(controller.initialise().isNull());
    QVERIFY(!silent.requests().isEmpty());
    for (const QByteArray &request : silent.requests())
        QCOMPARE(request, protocol::request(CMD_INIT, 0));
    controller.stop();
    QVERIFY(!controller.isNextShotDue());
}

QTEST_GUILESS_MAIN(tst_ShotController)
#include "tst_shotcontroller.moc"
