// SPDX-License-Identifier: MIT
#include "echoposition.h"
#include "protocol.h"
#include "recordingrow.h"
#include "rysowanie.h"
#include "scene.h"

#include <QtMath>
#include <QtTest>

#include <cmath>

// The view and the recordings take echo positions from one function; these
// tests pin its frame against the emulator's scene and its agreement with
// what the view stores.
class tst_EchoPosition : public QObject
{
    Q_OBJECT

private slots:
    void sceneFrame_data();
    void sceneFrame();
    void wallsOfDemoRoom_data();
    void wallsOfDemoRoom();
    void rowsAgreeWithView_data();
    void rowsAgreeWithView();
};

void tst_EchoPosition::sceneFrame_data()
{
    QTest::addColumn<int>("angle");
    QTest::addColumn<int>("across");
    QTest::addColumn<int>("ahead");
    QTest::addColumn<QPointF>("mm");

    // 10 units ahead is 42.5 mm, 3 across 12.75 mm.
    QTest::newRow("ahead, straight") << 90 << 0 << 10 << QPointF(0, 42.5);
    QTest::newRow("right of the beam, straight") << 90 << 3 << 10 << QPointF(12.75, 42.5);
    QTest::newRow("left of the beam, straight") << 90 << -3 << 10 << QPointF(-12.75, 42.5);
    QTest::newRow("servo 0 looks right") << 0 << 3 << 10 << QPointF(42.5, -12.75);
    QTest::newRow("servo 180 looks left") << 180 << 3 << 10 << QPointF(-42.5, 12.75);
    QTest::newRow("servo 45") << 45 << 0 << 10 << QPointF(42.5 / M_SQRT2, 42.5 / M_SQRT2);
    QTest::newRow("servo 120") << 120 << 3 << 10
                               << QPointF(12.75 * std::sin(qDegreesToRadians(120.0)) +
                                              42.5 * std::cos(qDegreesToRadians(120.0)),
                                          42.5 * std::sin(qDegreesToRadians(120.0)) -
                                              12.75 * std::cos(qDegreesToRadians(120.0)));
}

void tst_EchoPosition::sceneFrame()
{
    QFETCH(int, angle);
    QFETCH(int, across);
    QFETCH(int, ahead);
    QFETCH(QPointF, mm);

    const QPointF p = echoInScene(EchoPosition{across, ahead}, angle);
    QVERIFY2(std::abs(p.x() - mm.x()) < 1e-9 && std::abs(p.y() - mm.y()) < 1e-9,
             qPrintable(QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y())));
    // Quarter turns are exact, so a straight shot has no lateral part at all.
    if (angle % 90 == 0)
        QCOMPARE(p, mm);
}

// Each wall of the demo room seen in the shots whose reflector is that wall:
// the echo's coordinate across the wall must be the wall's, within what the
// arithmetic resolves. Ranges are truncated to units of 4.25 mm, so the
// distance along the beam is up to 1.5 units short and 0.5 long; the view
// combines the right range with x + 5.9 instead of x - 5.9, up to one more unit
// at these distances; and a unit of left/right difference moves the echo about
// 24 units across the beam (2 x 282 / 23.6), so it is placed up to 12 units
// (51 mm) to the side, of which sin(angle off the wall's normal) reaches the
// coordinate. Hence 2.5 x 4.25 mm + 51 mm x sin(off).
void tst_EchoPosition::wallsOfDemoRoom_data()
{
    QTest::addColumn<QLineF>("wall");
    QTest::addColumn<int>("normal"); // servo angle facing the wall
    QTest::addColumn<bool>("alongY");
    QTest::addColumn<qreal>("coordinate");

    QTest::newRow("ahead") << QLineF(-1000, 1200, 1000, 1200) << 90 << true << qreal(1200);
    QTest::newRow("right") << QLineF(1000, -300, 1000, 1200) << 0 << false << qreal(1000);
    QTest::newRow("left") << QLineF(-1000, -300, -1000, 1200) << 180 << false << qreal(-1000);
}

void tst_EchoPosition::wallsOfDemoRoom()
{
    QFETCH(QLineF, wall);
    QFETCH(int, normal);
    QFETCH(bool, alongY);
    QFETCH(qreal, coordinate);

    const Scene room = Scene::defaultRoom();
    Scene wallOnly;
    wallOnly.addWall(wall.p1(), wall.p2());
    int seen = 0;
    for (int angle = qMax(0, normal - 15); angle <= qMin(180, normal + 15); ++angle) {
        const auto [left, right] = room.ranges(angle);
        if (std::make_pair(left, right) != wallOnly.ranges(angle))
            continue; // something nearer than the wall
        ++seen;
        const RecordingRow row = RecordingRow::measurement(0, angle, left, right, false);
        QVERIFY(row.plotted);
        const qreal got = alongY ? row.position.y() : row.position.x();
        const qreal bound = 2.5 * MmPerViewUnit +
                            12 * MmPerViewUnit * std::sin(qDegreesToRadians(qAbs(angle - normal)));
        QVERIFY2(
            std::abs(got - coordinate) <= bound,
            qPrintable(
                QStringLiteral("angle %1: %2 mm, bound %3 mm").arg(angle).arg(got).arg(bound)));
    }
    // The straight-ahead and side shots all see their wall.
    QVERIFY2(seen >= 10, qPrintable(QString::number(seen)));
    // Facing the wall both sensors read alike, and only truncation remains.
    const auto [left, right] = room.ranges(normal);
    const QPointF facing = RecordingRow::measurement(0, normal, left, right, false).position;
    QCOMPARE(alongY ? facing.x() : facing.y(), 0.0);
    QVERIFY(std::abs((alongY ? facing.y() : facing.x()) - coordinate) <= 1.5 * MmPerViewUnit);
}

// Whatever the pair, a row is plotted exactly when the view stores a point,
// and at that point: the window hands the view every pair with an echo on
// both sides, under the same difference test.
void tst_EchoPosition::rowsAgreeWithView_data()
{
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    QTest::addColumn<bool>("filter");

    QTest::newRow("equal") << 5000 << 5000 << true;
    QTest::newRow("difference 500, test on") << 4000 << 4500 << true;
    QTest::newRow("difference 500, test off") << 4000 << 4500 << false;
    QTest::newRow("difference 499") << 1000 << 1499 << true;
    QTest::newRow("forward distance rounds to 0") << 100 << 250 << false;
    QTest::newRow("empty reply's zeros") << 0 << 0 << true;
    QTest::newRow("half-integer quotient") << 1500 << 1450 << true;
    QTest::newRow("no echo left") << RAW_OUT_OF_RANGE << 5000 << false;
    QTest::newRow("no echo right") << 5000 << RAW_OUT_OF_RANGE << false;
    QTest::newRow("largest raw") << 65535 << 65535 << true;
}

void tst_EchoPosition::rowsAgreeWithView()
{
    QFETCH(int, left);
    QFETCH(int, right);
    QFETCH(bool, filter);

    rysowanie view;
    view.setAngle(30);
    view.ogranicz(filter ? 2 : 0);
    if (left != RAW_OUT_OF_RANGE && right != RAW_OUT_OF_RANGE)
        view.setPoint(left, right);
    const RecordingRow row = RecordingRow::measurement(7, 30, left, right, filter);
    QCOMPARE(row.plotted, view.storedPoints().size() == 1);
    if (!row.plotted)
        return;
    const std::optional<EchoPosition> echo = echoPosition(left, right, filter);
    QVERIFY(echo);
    QCOMPARE(markerCorner(*echo), view.storedPoints().first());
    QCOMPARE(row.position, echoInScene(*echo, 30));
}

QTEST_MAIN(tst_EchoPosition)
#include "tst_echoposition.moc"
