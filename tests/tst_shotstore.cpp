// SPDX-License-Identifier: MIT
#include "protocol.h"
#include "shotstore.h"

#include <QtTest>

// The one store of shots: which echoes a position shows, what a shot added
// after a step back keeps, and which echo lies under a point.
class tst_ShotStore : public QObject
{
    Q_OBJECT

private slots:
    void positionShowsEchoesOfShotsBefore();
    void shotAfterStepBackDropsTheRest();
    void nearestEcho_data();
    void nearestEcho();
};

namespace {

// Shot 1 plots, 2 has no reply, 3 is out of range on one side, 4 went
// unacknowledged, 5 is dropped by its difference test, 6 plots.
QList<RecordingRow> mixedShots()
{
    RecordingRow unacknowledged = RecordingRow::measurement(60, 70, 5000, 5000, true);
    unacknowledged.markServoNotAcknowledged();
    return {RecordingRow::measurement(0, 90, 5000, 5000, true),
            RecordingRow::noReply(20, 90, true),
            RecordingRow::measurement(40, 80, RAW_OUT_OF_RANGE, 5000, true),
            unacknowledged,
            RecordingRow::measurement(80, 60, 4000, 6000, true),
            RecordingRow::measurement(100, 45, 4000, 4100, true)};
}

} // namespace

void tst_ShotStore::positionShowsEchoesOfShotsBefore()
{
    ShotStore store;
    QList<bool> plotted;
    for (const RecordingRow &row : mixedShots())
        plotted << store.add(row, {});
    QCOMPARE(plotted, (QList<bool>{true, false, false, false, false, true}));
    QCOMPARE(store.echoes().size(), 2);
    QCOMPARE(store.echoes().at(1).shot, 5);
    QCOMPARE(store.echoes().at(1).rotation, 45);
    const QList<std::pair<int, int>> shownAfter = {{0, 0}, {1, 1}, {5, 1}, {6, 2}};
    for (const auto &[shots, echoes] : shownAfter) {
        store.show(shots);
        QCOMPARE(store.shownEchoes(), echoes);
    }
    store.show(3);
    QCOMPARE(store.shownTime(), 40);
    // Left 4000 is nearer than right 4100: the echo lies left of the beam.
    QCOMPARE(store.echoes().at(1).side, EchoSide::Left);
    QCOMPARE(store.echoes().at(0).side, EchoSide::Both);
}

void tst_ShotStore::shotAfterStepBackDropsTheRest()
{
    ShotStore store;
    for (const RecordingRow &row : mixedShots())
        store.add(row, {});
    store.show(2);
    QVERIFY(store.add(RecordingRow::measurement(500, 100, 6000, 6000, true), {}));
    QCOMPARE(store.shots().size(), 3);
    QCOMPARE(store.shownShots(), 3);
    QCOMPARE(store.echoes().size(), 2);
    QCOMPARE(store.echoes().at(1).shot, 2);
    QCOMPARE(store.shots().at(2).timeMs, 500);
}

void tst_ShotStore::nearestEcho_data()
{
    QTest::addColumn<QPointF>("at");
    QTest::addColumn<double>("within");
    QTest::addColumn<int>("found"); // -1: none

    // 5000 / 5000 at 90: 100 units, 425 mm, straight ahead, its marker drawn
    // about (0, 96) units, 408 mm; the same pair at 0 is drawn 408 mm to the
    // right.
    QTest::newRow("on the marker") << QPointF(0, 408) << 1.0 << 0;
    QTest::newRow("just within") << QPointF(3, 412) << 5.0 << 0;
    QTest::newRow("just beyond") << QPointF(3, 412.1) << 5.0 << -1;
    QTest::newRow("the other one") << QPointF(403, 0) << 10.0 << 1;
    QTest::newRow("hidden by the position") << QPointF(0, 1679) << 10.0 << -1;
}

void tst_ShotStore::nearestEcho()
{
    QFETCH(QPointF, at);
    QFETCH(double, within);
    QFETCH(int, found);

    ShotStore store;
    store.add(RecordingRow::measurement(0, 90, 5000, 5000, true), {});
    store.add(RecordingRow::measurement(20, 0, 5000, 5000, true), {});
    store.add(RecordingRow::measurement(40, 90, 20000 - 1, 20000 - 1, true), {});
    store.show(2);
    const std::optional<qsizetype> nearest = store.nearestEcho(at, within);
    QCOMPARE(nearest.has_value() ? int(*nearest) : -1, found);
}

QTEST_MAIN(tst_ShotStore)
#include "tst_shotstore.moc"
