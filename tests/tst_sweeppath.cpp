// SPDX-License-Identifier: MIT
#include "sweeppath.h"

#include <QTest>

// Checks the order of servo angles a SweepPath yields: from 90 up to the upper end, down to the
// lower one and back to 90. The expected series is joined from straight runs of angles, while the
// actual one is read by asking for the angle, testing for the end and only then advancing. Data
// tables supply whole series and series whose width changes part way.
class TestSweepPath : public QObject
{
    Q_OBJECT

private slots:
    void completeSeries_data();
    void completeSeries();
    void resetStartsOver();
    void widthChangedMidSeries_data();
    void widthChangedMidSeries();
};

// Angles from `from` to `to` inclusive, either way.
static QList<int> run(int from, int to)
{
    QList<int> angles;
    const int step = from <= to ? 1 : -1;
    // Stops one step beyond `to`, so `to` itself is included; equal ends give a single angle.
    for (int a = from; a != to + step; a += step)
        angles << a;
    return angles;
}

// Every shot's angle until the one the series ends on.
static QList<int> shots(SweepPath &path)
{
    QList<int> angles;
    for (;;) {
        angles << path.angle();
        // Tested after the angle is stored, so the closing 90 counts as a shot. The cap ends the
        // loop should atEnd() never come true; the longest series here has 361 shots.
        if (path.atEnd() || angles.size() > 1000)
            return angles;
        path.advance();
    }
}

void TestSweepPath::completeSeries_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("lower");
    QTest::addColumn<int>("upper");
    QTest::addColumn<int>("shotCount");

    QTest::newRow("180") << 180 << 0 << 180 << 361;
    QTest::newRow("60") << 60 << 60 << 120 << 121;
    QTest::newRow("40, the slider's minimum") << 40 << 70 << 110 << 81;
    // Odd: the lower side reaches one degree further.
    QTest::newRow("41") << 41 << 69 << 110 << 83;
}

void TestSweepPath::completeSeries()
{
    QFETCH(int, width);
    QFETCH(int, lower);
    QFETCH(int, upper);
    QFETCH(int, shotCount);

    QCOMPARE(SweepPath::lowerEnd(width), lower);
    QCOMPARE(SweepPath::upperEnd(width), upper);
    SweepPath path(width);
    // The second and third runs start one degree past the turn, as each turning angle is shot
    // once. Width 40 gives 21 + 40 + 20 = 81 shots.
    const QList<int> expected = run(90, upper) + run(upper - 1, lower) + run(lower + 1, 90);
    QCOMPARE(expected.size(), shotCount);
    QCOMPARE(shots(path), expected);
    // Steps count moves, not shots: 81 shots end at step 80.
    QCOMPARE(path.step(), 2 * width);
}

void TestSweepPath::resetStartsOver()
{
    SweepPath path(40);
    // 20 steps climb from 90 to 110, the other 10 fall to 100.
    for (int i = 0; i < 30; ++i) // past the upper end, on the way down
        path.advance();
    QCOMPARE(path.angle(), 110 - 10);
    path.reset();
    QCOMPARE(path.angle(), 90);
    QCOMPARE(path.step(), 0);
    QCOMPARE(path.width(), 40);
    path.advance();
    QCOMPARE(path.angle(), 91); // upward again
}

void TestSweepPath::widthChangedMidSeries_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("atStep"); // the change comes before this step's shot
    QTest::addColumn<int>("newWidth");
    QTest::addColumn<int>("upperTurn");
    QTest::addColumn<int>("lowerTurn");

    QTest::newRow("180 to 40 falling at 170") << 180 << 100 << 40 << 180 << 70;
    QTest::newRow("180 to 60 rising at its upper end") << 180 << 30 << 60 << 120 << 60;
    // Step 60 stands at 150, already outside the new 70 to 110, so the path turns there at once.
    QTest::newRow("180 to 40 rising past its upper end") << 180 << 60 << 40 << 150 << 70;
    QTest::newRow("40 to 180 rising") << 40 << 10 << 180 << 180 << 0;
    QTest::newRow("40 to 180 falling") << 40 << 30 << 180 << 110 << 0;
    QTest::newRow("180 to 40 falling past its lower end") << 180 << 220 << 40 << 180 << 50;
    QTest::newRow("41 to 40 reaching the new lower end") << 41 << 60 << 40 << 110 << 70;
    // Step 70 is at 80, rising after the turn at 70; the wider range no longer matters and the
    // series still ends at 90.
    QTest::newRow("40 to 180 on the way back") << 40 << 70 << 180 << 110 << 70;
}

void TestSweepPath::widthChangedMidSeries()
{
    QFETCH(int, width);
    QFETCH(int, atStep);
    QFETCH(int, newWidth);
    QFETCH(int, upperTurn);
    QFETCH(int, lowerTurn);

    SweepPath path(width);
    QList<int> angles;
    // Leaves the shot of atStep itself to shots(), so it is recorded once, after the change.
    while (path.step() < atStep) {
        angles << path.angle();
        path.advance();
    }
    path.setWidth(newWidth);
    angles += shots(path);
    const QList<int> expected =
        run(90, upperTurn) + run(upperTurn - 1, lowerTurn) + run(lowerTurn + 1, 90);
    QCOMPARE(angles, expected);
    // The count runs on through the change: turns at 150 and 70 make 161 shots, ending at step
    // 160.
    QCOMPARE(path.step(), expected.size() - 1);
}

QTEST_APPLESS_MAIN(TestSweepPath)
#include "tst_sweeppath.moc"
