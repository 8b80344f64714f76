// SPDX-License-Identifier: MIT
// The replay's clock: where it stands, how it names a shot and a pause, and
// how fast it plays.
#include "replaytimeline.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <limits>

class tst_Timeline : public QObject
{
    Q_OBJECT

private slots:
    void waits_data();
    void waits();
    void texts_data();
    void texts();
    void moves();
    void playsInOrder_data();
    void playsInOrder();
    void longPauseCut();
    void speedChangedMidPlay();
};

void tst_Timeline::waits_data()
{
    QTest::addColumn<qint64>("gap");
    QTest::addColumn<int>("speed");
    QTest::addColumn<qint64>("wait");

    QTest::newRow("a sweep's shot") << qint64(21) << int(ReplayTimeline::Real) << qint64(21);
    QTest::newRow("4x") << qint64(21) << int(ReplayTimeline::Times4) << qint64(5);
    QTest::newRow("16x") << qint64(640) << int(ReplayTimeline::Times16) << qint64(40);
    QTest::newRow("one second") << qint64(1000) << int(ReplayTimeline::Real) << qint64(1000);
    QTest::newRow("a minute cut to a second")
        << qint64(60000) << int(ReplayTimeline::Real) << qint64(1000);
    QTest::newRow("an hour at 16x")
        << qint64(3600000) << int(ReplayTimeline::Times16) << qint64(62);
    QTest::newRow("fastest") << qint64(60000) << int(ReplayTimeline::Fastest) << qint64(0);
    // A hand-edited file may run backwards.
    QTest::newRow("backwards") << qint64(-500) << int(ReplayTimeline::Real) << qint64(0);
}

void tst_Timeline::waits()
{
    QFETCH(qint64, gap);
    QFETCH(int, speed);
    QFETCH(qint64, wait);
    QCOMPARE(ReplayTimeline::waitMs(gap, ReplayTimeline::Speed(speed)), wait);
}

void tst_Timeline::texts_data()
{
    QTest::addColumn<QList<qint64>>("times");
    QTest::addColumn<int>("shot");
    QTest::addColumn<QString>("position");
    QTest::addColumn<QString>("pause");

    QList<qint64> sweep;
    for (int i = 0; i < 361; ++i)
        sweep << (i == 122 ? 2460 : i * 20);
    QTest::newRow("a sweep") << sweep << 123 << QStringLiteral("strzal 123 z 361 \u00b7 00:02.46")
                             << QString();
    const QList<qint64> idle{0,       21,      21 + 12 * 60000, 21 + 12 * 60000 + 1500,
                             5000000, 5001001, 5002001};
    QTest::newRow("before 12 minutes")
        << idle << 2 << QStringLiteral("strzal 2 z 7 \u00b7 00:00.02") << "przerwa 12 min";
    QTest::newRow("before 1.5 s") << idle << 3 << QStringLiteral("strzal 3 z 7 \u00b7 12:00.02")
                                  << "przerwa 2 s";
    QTest::newRow("before 1 h 11 min")
        << idle << 4 << QStringLiteral("strzal 4 z 7 \u00b7 12:01.52") << "przerwa 1 h 11 min";
    QTest::newRow("1001 ms is a pause")
        << idle << 5 << QStringLiteral("strzal 5 z 7 \u00b7 83:20.00") << "przerwa 1 s";
    QTest::newRow("1000 ms is not")
        << idle << 6 << QStringLiteral("strzal 6 z 7 \u00b7 83:21.00") << QString();
    QTest::newRow("the last shot")
        << idle << 7 << QStringLiteral("strzal 7 z 7 \u00b7 83:22.00") << QString();
    QTest::newRow("no shots") << QList<qint64>() << 0
                              << QStringLiteral("strzal 0 z 0 \u00b7 00:00.00") << QString();
    // The farthest times a file may hold, whose gaps no qint64 holds.
    const qint64 latest = std::numeric_limits<qint64>::max();
    const qint64 earliest = std::numeric_limits<qint64>::min();
    const QList<qint64> extremes{earliest, latest, latest, earliest};
    QTest::newRow("the longest gap")
        << extremes << 1 << QStringLiteral("strzal 1 z 4 \u00b7 00:00.00")
        << "przerwa 2562047788015 h 13 min";
    QTest::newRow("at the latest time")
        << extremes << 2 << QStringLiteral("strzal 2 z 4 \u00b7 153722867280912:55.80")
        << QString();
    QTest::newRow("the most backward gap")
        << extremes << 3 << QStringLiteral("strzal 3 z 4 \u00b7 153722867280912:55.80")
        << QString();
}

void tst_Timeline::texts()
{
    QFETCH(QList<qint64>, times);
    QFETCH(int, shot);
    QFETCH(QString, position);
    QFETCH(QString, pause);

    ReplayTimeline timeline;
    timeline.load(times);
    timeline.seek(shot);
    QCOMPARE(timeline.shot(), shot);
    QCOMPARE(timeline.positionText(), position);
    QCOMPARE(timeline.pauseText(), pause);
}

// Loading stands at the last shot; every move reports where from and where
// to, stays within the shots, and a step pauses.
void tst_Timeline::moves()
{
    ReplayTimeline timeline;
    QSignalSpy moved(&timeline, &ReplayTimeline::shotChanged);
    timeline.load({0, 20, 40, 60});
    QCOMPARE(timeline.shot(), 4);
    QCOMPARE(moved.size(), 0);

    timeline.seek(2);
    timeline.step(-5);
    timeline.step(1);
    timeline.seek(99);
    timeline.step(1);
    QCOMPARE(moved.size(), 4);
    const QList<QList<int>> expected{{4, 2}, {2, 1}, {1, 2}, {2, 4}};
    for (int i = 0; i < moved.size(); ++i)
        QCOMPARE((QList<int>{moved[i][0].toInt(), moved[i][1].toInt()}), expected[i]);

    // Play from the end starts over; a step stops it.
    timeline.play();
    QVERIFY(timeline.isPlaying());
    QCOMPARE(timeline.shot(), 1);
    timeline.step(1);
    QVERIFY(!timeline.isPlaying());

    timeline.clear();
    QCOMPARE(timeline.shot(), 0);
    timeline.play();
    QVERIFY(!timeline.isPlaying());
}

void tst_Timeline::playsInOrder_data()
{
    QTest::addColumn<int>("speed");
    QTest::newRow("16x") << int(ReplayTimeline::Times16);
    QTest::newRow("fastest") << int(ReplayTimeline::Fastest);
}

// Every shot is reached in order, once, and play stops at the last; at a
// speed, never sooner than its times say.
void tst_Timeline::playsInOrder()
{
    QFETCH(int, speed);
    QList<qint64> times;
    for (int i = 0; i < 50; ++i)
        times << i * 32;
    ReplayTimeline timeline;
    timeline.load(times);
    timeline.setSpeed(ReplayTimeline::Speed(speed));
    timeline.seek(1);
    QList<int> reached{1};
    connect(&timeline, &ReplayTimeline::shotChanged, this, [&](int from, int to) {
        QCOMPARE(from, reached.last());
        for (int shot = from + 1; shot <= to; ++shot)
            reached << shot;
    });
    QElapsedTimer clock;
    clock.start();
    timeline.play();
    QTRY_VERIFY_WITH_TIMEOUT(!timeline.isPlaying(), 20000);
    QCOMPARE(reached.size(), 50);
    QCOMPARE(reached.last(), 50);
    if (speed != ReplayTimeline::Fastest)
        QVERIFY(clock.elapsed() >= 49 * 32 / speed);
}

// Twelve minutes between two shots play as one second, at 4x a quarter.
void tst_Timeline::longPauseCut()
{
    ReplayTimeline timeline;
    timeline.load({0, 12 * 60000});
    timeline.setSpeed(ReplayTimeline::Times4);
    timeline.seek(1);
    QElapsedTimer clock;
    clock.start();
    timeline.play();
    QTRY_COMPARE_WITH_TIMEOUT(timeline.shot(), 2, 10000);
    QVERIFY(clock.elapsed() >= 250);
    QVERIFY(!timeline.isPlaying());
}

// A new speed counts from the moment it is chosen: the shots already played
// are not played again faster, nor those to come at the old pace. On a clock
// of the test's own, that stands still between its steps.
void tst_Timeline::speedChangedMidPlay()
{
    QList<qint64> times;
    for (int i = 0; i <= 10; ++i)
        times << i * 100;
    ReplayTimeline timeline;
    qint64 now = 0;
    timeline.setClock([&now] { return now; });
    timeline.load(times);
    timeline.seek(1);
    timeline.play();
    now = 250;
    QTRY_COMPARE(timeline.shot(), 3);
    timeline.setSpeed(ReplayTimeline::Times4);
    now = 300;
    QTRY_COMPARE(timeline.shot(), 5);
    timeline.setSpeed(ReplayTimeline::Real);
    now = 400;
    QTRY_COMPARE(timeline.shot(), 6);
    QVERIFY(timeline.isPlaying());
}

QTEST_GUILESS_MAIN(tst_Timeline)
#include "tst_timeline.moc"
