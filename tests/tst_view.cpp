#include "rysowanie.h"

#include <QtTest>

#include <climits>
#include <functional>

using ViewAction = std::function<void(rysowanie &)>;
Q_DECLARE_METATYPE(ViewAction)

namespace {

// Counts the paint events that reach one widget.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *watched) { watched->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

const QList<int> oneGrid = {0, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000};

} // namespace

class tst_View : public QObject
{
    Q_OBJECT

private slots:
    void initialState();
    void setPoint_data();
    void setPoint();
    void pointsAccumulateInPairs();
    void grid();
    void clearKeepsOptions();
    void optionSlots();
    void repaint_data();
    void repaint();
    void repaintsCoalesce();
};

void tst_View::initialState()
{
    QWidget parent;
    rysowanie view(&parent);
    QCOMPARE(view.parentWidget(), &parent);
    QCOMPARE(view.currentBeamAngle(), 0);
    QVERIFY(view.storedPoints().isEmpty());
    QVERIFY(view.storedAngles().isEmpty());
    QVERIFY(view.storedGridDiameters().isEmpty());
    QCOMPARE(view.currentDifferenceLimit(), 2);
    QCOMPARE(view.currentAreaLimit(), 180);
    QVERIFY(!view.isAreaLimitEnabled());
    QCOMPARE(view.palette().color(QPalette::Window), QColor(0, 0, 0));
    QVERIFY(view.autoFillBackground());
}

void tst_View::setPoint_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("servo");
    QTest::addColumn<int>("lewy");
    QTest::addColumn<int>("prawy");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("angle");

    QTest::newRow("equal ranges") << 2 << 90 << 5000 << 5000 << true << QPoint(-2, -98) << 0;
    QTest::newRow("scaling truncates") << 2 << 90 << 5049 << 5049 << true << QPoint(-2, -98) << 0;
    QTest::newRow("below one unit") << 2 << 90 << 0 << 0 << true << QPoint(-2, -4) << 0;
    QTest::newRow("right nearer") << 2 << 90 << 4000 << 4400 << true << QPoint(-59, -70) << 0;
    QTest::newRow("not mirrored a") << 2 << 90 << 2500 << 2950 << true << QPoint(-44, -45) << 0;
    QTest::newRow("not mirrored b") << 2 << 90 << 2950 << 2500 << true << QPoint(40, -14) << 0;
    QTest::newRow("forward rounds to 0") << 2 << 90 << 100 << 250 << false << QPoint() << 0;

    // The difference test, and that any non-zero state enables it.
    QTest::newRow("diff 2000") << 2 << 90 << 4000 << 6000 << false << QPoint() << 0;
    QTest::newRow("diff 2000 unlimited")
        << 0 << 90 << 4000 << 6000 << true << QPoint(-341, -309) << 0;
    QTest::newRow("diff +499") << 2 << 90 << 1000 << 1499 << true << QPoint(-21, -24) << 0;
    QTest::newRow("diff -499, negative q")
        << 2 << 90 << 1499 << 1000 << true << QPoint(17, -12) << 0;
    QTest::newRow("diff +500") << 2 << 90 << 1000 << 1500 << false << QPoint() << 0;
    QTest::newRow("diff -500") << 2 << 90 << 1500 << 1000 << false << QPoint() << 0;
    QTest::newRow("diff +500, state 1") << 1 << 90 << 1000 << 1500 << false << QPoint() << 0;
    QTest::newRow("diff +500 unlimited")
        << 0 << 90 << 1000 << 1500 << true << QPoint(-23, -24) << 0;

    // R^2 - L^2 an odd multiple of 59: x lies just inside the half-integer.
    QTest::newRow("half 2.5") << 2 << 90 << 1500 << 1450 << true << QPoint(0, -26) << 0;
    QTest::newRow("half 12.5") << 2 << 90 << 1600 << 1350 << true << QPoint(10, -18) << 0;
    QTest::newRow("half 17.5") << 2 << 90 << 1650 << 1300 << true << QPoint(15, -9) << 0;
    QTest::newRow("half -2.5") << 2 << 90 << 1450 << 1500 << true << QPoint(-4, -28) << 0;

    QTest::newRow("servo 30") << 2 << 30 << 5000 << 5000 << true << QPoint(-2, -98) << 60;
    QTest::newRow("servo 0") << 2 << 0 << 5000 << 5000 << true << QPoint(-2, -98) << 90;
    QTest::newRow("servo 180") << 2 << 180 << 5000 << 5000 << true << QPoint(-2, -98) << -90;

    // Far beyond any raw range; these would overflow in int arithmetic.
    QTest::newRow("extreme diff") << 2 << 90 << INT_MIN << INT_MAX << false << QPoint() << 0;
    QTest::newRow("extreme squares")
        << 0 << 90 << INT_MIN << INT_MAX << true << QPoint(-2, -42949670) << 0;
    QTest::newRow("extreme saturates")
        << 0 << 90 << INT_MAX << 0 << true << QPoint(INT_MAX, INT_MIN) << 0;
}

void tst_View::setPoint()
{
    QFETCH(int, limit);
    QFETCH(int, servo);
    QFETCH(int, lewy);
    QFETCH(int, prawy);
    QFETCH(bool, stored);
    QFETCH(QPoint, point);
    QFETCH(int, angle);

    rysowanie view;
    view.ogranicz(limit);
    view.setAngle(servo);
    view.setPoint(lewy, prawy);

    if (!stored) {
        QVERIFY(view.storedPoints().isEmpty());
        QVERIFY(view.storedAngles().isEmpty());
        return;
    }
    QCOMPARE(view.storedPoints(), QList<QPoint>{point});
    QCOMPARE(view.storedAngles(), QList<int>{angle});
}

void tst_View::pointsAccumulateInPairs()
{
    rysowanie view;
    view.setAngle(30);
    view.setPoint(5000, 5000);
    view.setPoint(4000, 6000); // dropped
    view.setAngle(150);
    view.setPoint(4000, 4400);
    view.setPoint(5000, 5000);

    const QList<QPoint> points = {{-2, -98}, {-59, -70}, {-2, -98}};
    QCOMPARE(view.storedPoints(), points);
    QCOMPARE(view.storedAngles(), QList<int>({60, -60, -60}));
}

void tst_View::grid()
{
    rysowanie view;
    view.rysuj_siatke(2);
    QCOMPARE(view.storedGridDiameters(), oneGrid);
    view.rysuj_siatke(1);
    QCOMPARE(view.storedGridDiameters(), oneGrid + oneGrid);
    view.rysuj_siatke(0);
    QVERIFY(view.storedGridDiameters().isEmpty());
}

void tst_View::clearKeepsOptions()
{
    rysowanie view;
    view.setAngle(45);
    view.rysuj_siatke(2);
    view.ogranicz(0);
    view.ogranicz_obszar(60);
    view.czy_ogranicz_obszar(2);
    view.setPoint(5000, 5000);
    view.setPoint(4000, 6000);

    view.wyczysc();
    QVERIFY(view.storedPoints().isEmpty());
    QVERIFY(view.storedAngles().isEmpty());
    QCOMPARE(view.currentBeamAngle(), -45);
    QCOMPARE(view.storedGridDiameters(), oneGrid);
    QCOMPARE(view.currentDifferenceLimit(), 0);
    QCOMPARE(view.currentAreaLimit(), 60);
    QVERIFY(view.isAreaLimitEnabled());

    // The lists fill again from empty.
    view.setPoint(0, 0);
    QCOMPARE(view.storedPoints(), QList<QPoint>{QPoint(-2, -4)});
    QCOMPARE(view.storedAngles(), QList<int>{45});
}

void tst_View::optionSlots()
{
    rysowanie view;
    view.czy_ogranicz_obszar(1);
    QVERIFY(view.isAreaLimitEnabled());
    view.czy_ogranicz_obszar(0);
    QVERIFY(!view.isAreaLimitEnabled());
    view.czy_ogranicz_obszar(2);
    QVERIFY(view.isAreaLimitEnabled());

    // No range check: the slider's bounds are the only guard.
    view.ogranicz_obszar(-7);
    QCOMPARE(view.currentAreaLimit(), -7);
    view.ogranicz_obszar(1000);
    QCOMPARE(view.currentAreaLimit(), 1000);
    view.setAngle(500);
    QCOMPARE(view.currentBeamAngle(), 410);
}

void tst_View::repaint_data()
{
    QTest::addColumn<ViewAction>("action");
    QTest::addColumn<int>("paints");

    QTest::newRow("setAngle") << ViewAction([](rysowanie &v) { v.setAngle(45); }) << 1;
    QTest::newRow("setPoint stored")
        << ViewAction([](rysowanie &v) { v.setPoint(5000, 5000); }) << 1;
    QTest::newRow("setPoint difference")
        << ViewAction([](rysowanie &v) { v.setPoint(4000, 6000); }) << 0;
    QTest::newRow("setPoint forward 0")
        << ViewAction([](rysowanie &v) { v.setPoint(100, 250); }) << 0;
    QTest::newRow("wyczysc when empty") << ViewAction([](rysowanie &v) { v.wyczysc(); }) << 1;
    QTest::newRow("ogranicz") << ViewAction([](rysowanie &v) { v.ogranicz(0); }) << 0;
    QTest::newRow("ogranicz_obszar")
        << ViewAction([](rysowanie &v) { v.ogranicz_obszar(90); }) << 1;
    QTest::newRow("czy_ogranicz_obszar on")
        << ViewAction([](rysowanie &v) { v.czy_ogranicz_obszar(2); }) << 1;
    QTest::newRow("czy_ogranicz_obszar unchanged")
        << ViewAction([](rysowanie &v) { v.czy_ogranicz_obszar(0); }) << 1;
    QTest::newRow("rysuj_siatke on") << ViewAction([](rysowanie &v) { v.rysuj_siatke(2); }) << 1;
    QTest::newRow("rysuj_siatke off when empty")
        << ViewAction([](rysowanie &v) { v.rysuj_siatke(0); }) << 1;
}

// Shows the view and waits until the paints of showing it are over.
static bool showSettled(rysowanie &view)
{
    view.resize(831, 561);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        return false;
    QTest::qWait(100);
    return true;
}

void tst_View::repaint()
{
    QFETCH(ViewAction, action);
    QFETCH(int, paints);

    rysowanie view;
    QVERIFY(showSettled(view));
    PaintCounter counter(&view);

    action(view);
    QCOMPARE(counter.paints, 0); // deferred to the event loop
    if (paints > 0)
        QTRY_COMPARE(counter.paints, paints);
    QTest::qWait(100);
    QCOMPARE(counter.paints, paints);
}

void tst_View::repaintsCoalesce()
{
    rysowanie view;
    QVERIFY(showSettled(view));
    PaintCounter counter(&view);

    view.setAngle(120);
    view.rysuj_siatke(2);
    view.setPoint(5000, 5000);
    view.wyczysc();
    QCOMPARE(counter.paints, 0);
    QTRY_COMPARE(counter.paints, 1);
    QTest::qWait(100);
    QCOMPARE(counter.paints, 1);
}

QTEST_MAIN(tst_View)
#include "tst_view.moc"
