// SPDX-License-Identifier: MIT
#include "directpaint.h"
#include "ringlabels.h"
#include "rysowanie.h"

#include <QPainter>
#include <QtTest>

#include <climits>
#include <cmath>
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

// Ring i lies at 20 x i cm, in pixels of 50 raw counts of 0.085 mm each.
int ringDiameter(int i)
{
    return int(std::lround(2 * 200 * i / (50 * 0.085)));
}

const QList<int> oneGrid = [] {
    QList<int> diameters;
    for (int i = 0; i <= 10; ++i)
        diameters << ringDiameter(i);
    return diameters;
}();

constexpr QRgb Black = 0xff000000;
constexpr QRgb Red = 0xffff0000;
constexpr QRgb Yellow = 0xffffff00;
constexpr QRgb Green = 0xff00ff00;
constexpr QRgb White = 0xffffffff;

// Where the head sits in the 831 pixels wide view.
const QPoint O(415, 415);
// Holds the head in every direction: no part of it is 26 pixels from O.
const QRect headBox(O - QPoint(26, 26), QSize(53, 53));

QImage rendered(rysowanie &view)
{
    QImage image(view.size(), QImage::Format_ARGB32);
    view.render(&image);
    return image;
}

// The pixel under point p of a frame turned clockwise by angle degrees about O.
QPoint pixelAt(QPointF p, int angle)
{
    const QPointF screen = QTransform().translate(O.x(), O.y()).rotate(angle).map(p);
    return QPoint(int(std::floor(screen.x())), int(std::floor(screen.y())));
}

// Distance of a pixel's centre from O.
double radiusOf(QPoint pixel)
{
    return std::hypot(pixel.x() + 0.5 - O.x(), pixel.y() + 0.5 - O.y());
}

// Direction of a pixel's centre seen from O, in degrees counter-clockwise from
// 3 o'clock, in [-90, 270).
double directionOf(QPoint pixel)
{
    const double a = std::atan2(O.y() - (pixel.y() + 0.5), pixel.x() + 0.5 - O.x()) * 180 / M_PI;
    return a < -90 ? a + 360 : a;
}

// How many pixel steps a one pixel wide line takes along the circle of the
// given radius from one direction to another: one per pixel along its major
// axis, which turns where the circle crosses a diagonal.
double pixelSteps(double radius, double fromDegrees, double toDegrees)
{
    double steps = 0;
    const double step = 0.01;
    for (double a = fromDegrees; a < toDegrees; a += step) {
        const double rad = (a + step / 2) * M_PI / 180;
        steps += qMax(qAbs(std::cos(rad)), qAbs(std::sin(rad))) * radius * step * M_PI / 180;
    }
    return steps;
}

bool isBlack(const QImage &image, QPoint p)
{
    return image.pixel(p) == Black;
}

// Pixels of colour within the Chebyshev distance 1 of p.
bool near(const QImage &image, QPoint p, QRgb colour)
{
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (image.pixel(p + QPoint(dx, dy)) == colour)
                return true;
        }
    }
    return false;
}

// The bounds of the pixels of area that are not black; empty when none is.
QRect inkBounds(const QImage &image, const QRect &area)
{
    QRect bounds;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!isBlack(image, {x, y}))
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

// The first non-black pixel of image outside the given areas, or (-1, -1).
QPoint inkOutside(const QImage &image, const QList<QRect> &areas)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QPoint p(x, y);
            if (!isBlack(image, p) && std::none_of(areas.begin(), areas.end(),
                                                   [p](const QRect &a) { return a.contains(p); }))
                return p;
        }
    }
    return QPoint(-1, -1);
}

void setOptions(rysowanie &view)
{
    view.resize(831, 561);
    view.rysuj_siatke(2);
    view.ogranicz_obszar(91);
    view.czy_ogranicz_obszar(2);
    view.ogranicz(0);
}

// Echoes over every servo angle and over the sector's edges and the rings;
// neighbouring angles and repeated ranges overlap, the nearest lie under the
// head and the farthest cross the widget's edge.
void addEchoes(rysowanie &view, int shift)
{
    for (int i = 0; i < 600; ++i) {
        view.setAngle((i * 37 + shift) % 181);
        const int lewy = 300 + (i * 7919 + shift) % 21000;
        view.setPoint(lewy, lewy + (i % 11 - 5) * 60);
    }
    for (const int servo : {0, 89, 90, 91, 180}) {
        view.setAngle(servo);
        view.setPoint(0, 0);
        view.setPoint(5000, 5000);
        view.setPoint(21000, 21000);
    }
}

void paintOnce(rysowanie &view)
{
    rendered(view);
}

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

    void defaultPicture();
    void marker_data();
    void marker();
    void head_data();
    void head();
    void rings();
    void sector_data();
    void sector();
    void stacking();
    void layerMatchesDirectDrawing_data();
    void layerMatchesDirectDrawing();

    void markerAtScale_data();
    void markerAtScale();
    void zoomAboutCursor_data();
    void zoomAboutCursor();
    void dragPans();
    void draggedAsFreshPaint_data();
    void draggedAsFreshPaint();
    void wholeRangeAgain_data();
    void wholeRangeAgain();
    void exportShowsZoom();
    void ringStatesItsDistance_data();
    void ringStatesItsDistance();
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
    QCOMPARE(oneGrid.mid(0, 4), QList<int>({0, 94, 188, 282}));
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

// A paint the view has asked for and not had yet is had now: its request is
// an event posted to the window, sent at once here.
static void flushUpdates()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

// Shows the view and waits until the paints of showing it are over.
static bool showSettled(rysowanie &view)
{
    view.resize(831, 561);
    PaintCounter shown(&view);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view) || !QTest::qWaitFor([&] { return shown.paints > 0; }))
        return false;
    flushUpdates();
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
    flushUpdates();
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
    flushUpdates();
    QCOMPARE(counter.paints, 1);
}

void tst_View::defaultPicture()
{
    rysowanie view;
    view.resize(831, 561);
    const QImage image = rendered(view);

    QCOMPARE(image.size(), QSize(831, 561));
    QCOMPARE(inkOutside(image, {headBox}), QPoint(-1, -1));
    // The red fill of the head facing up: the body inside its black outline,
    // 25 pixels either side of O and 5 below, and the cups from 4.5 above O.
    QCOMPARE(inkBounds(image, headBox), QRect(391, 411, 49, 9));
    for (int y = headBox.top(); y <= headBox.bottom(); ++y) {
        for (int x = headBox.left(); x <= headBox.right(); ++x)
            QVERIFY(image.pixel(x, y) == Black || image.pixel(x, y) == Red);
    }
}

void tst_View::marker_data()
{
    QTest::addColumn<int>("servo");
    QTest::addColumn<QPoint>("centre");

    QTest::newRow("angle 0, above") << 90 << O + QPoint(0, -100);
    QTest::newRow("angle 90, right") << 0 << O + QPoint(100, 0);
    QTest::newRow("angle -90, left") << 180 << O + QPoint(-100, 0);
}

// A 4 x 4 disc: yellow inside a closed red outline, centred where the stored
// corner (-2, -102) puts it after the stored rotation.
void tst_View::marker()
{
    QFETCH(int, servo);
    QFETCH(QPoint, centre);

    rysowanie view;
    view.resize(831, 561);
    view.setAngle(servo);
    view.setPoint(5200, 5200);
    QCOMPARE(view.storedPoints(), QList<QPoint>{QPoint(-2, -102)});
    const QImage image = rendered(view);

    const QRect box(centre - QPoint(2, 2), QSize(5, 5));
    QCOMPARE(inkBounds(image, box.adjusted(-10, -10, 10, 10)), box);
    QCOMPARE(inkOutside(image, {box, headBox}), QPoint(-1, -1));
    QCOMPARE(image.pixel(centre - QPoint(1, 1)), Yellow);
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const QRgb colour = image.pixel(x, y);
            const bool rim = !box.adjusted(1, 1, -1, -1).contains(x, y);
            QVERIFY2(colour == Black || colour == Red || (colour == Yellow && !rim),
                     qPrintable(QStringLiteral("pixel %1, %2").arg(x).arg(y)));
            if (colour == Yellow) {
                for (const QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)})
                    QVERIFY(!isBlack(image, QPoint(x, y) + step)); // enclosed by the outline
            }
        }
    }
}

void tst_View::head_data()
{
    QTest::addColumn<int>("servo");
    QTest::addColumn<int>("turn"); // clockwise, degrees

    QTest::newRow("up") << 90 << 0;
    QTest::newRow("right, beam -90") << 0 << 90;
    QTest::newRow("left, beam 90") << 180 << -90;
}

// Sampled in the head's own frame, clear of every edge: the three cups' filled
// lower halves and the body are red; ahead of the cups, behind the body and
// beyond its ends is black. Between the cups it is black ahead of the body's
// edge and red on the body, which tells front from back.
void tst_View::head()
{
    QFETCH(int, servo);
    QFETCH(int, turn);

    rysowanie view;
    view.resize(831, 561);
    view.setAngle(servo);
    const QImage image = rendered(view);

    const QList<QPointF> red = {{-17.5, -1}, {0.5, -1},  {17.5, -1}, {-8.5, 3},
                                {9, 3},      {-23, 2.5}, {23, 2.5}};
    const QList<QPointF> black = {{-17.5, -8}, {0.5, -8}, {17.5, -8}, {-8.5, -2},
                                  {9, -2},     {0.5, 9},  {-29, 2.5}, {29, 2.5}};
    for (const QPointF p : red)
        QVERIFY2(image.pixel(pixelAt(p, turn)) == Red,
                 qPrintable(QStringLiteral("%1, %2").arg(p.x()).arg(p.y())));
    for (const QPointF p : black)
        QVERIFY2(isBlack(image, pixelAt(p, turn)),
                 qPrintable(QStringLiteral("%1, %2").arg(p.x()).arg(p.y())));
}

// Ring i lies on the circle of its diameter, open below from -18 to -162
// degrees, lit in dashes of 2 and 20 pixels with gaps of 20; its labels sit
// where the diameter puts them.
void tst_View::rings()
{
    rysowanie view;
    view.resize(831, 561);
    view.rysuj_siatke(2);
    const QImage image = rendered(view);

    // The labels' text, whose pixels depend on the font, is left out: only
    // where its baseline starts is known.
    QList<QRect> labels;
    for (int i = 1; i <= 10; ++i) {
        const int r = ringDiameter(i), h = r / 2;
        const int y = int(std::floor(0.18 * r + 415 + 0.5));
        const double left = 0.02 * r + (415 - h);
        labels << QRect(int(std::floor(left + 0.5)) - 2, y - 20, 70, 26)
               << QRect(int(std::floor(left + 0.92 * r + (3 * i - 24) + 0.5)) - 2, y - 20, 70, 26);
    }
    // How far a pixel's centre lies off ring i, whose centre is half a pixel
    // beyond O when the diameter is odd.
    const auto offRing = [](QPoint p, int i) {
        const int r = ringDiameter(i);
        const double centre = 415 - r / 2 + r / 2.0;
        return qAbs(std::hypot(p.x() + 0.5 - centre, p.y() + 0.5 - centre) - r / 2.0);
    };
    const auto nearestRing = [offRing](QPoint p) {
        int nearest = 1;
        for (int i = 2; i <= 10; ++i) {
            if (offRing(p, i) < offRing(p, nearest))
                nearest = i;
        }
        return nearest;
    };
    QList<QList<QPoint>> ringPixels(11);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QPoint p(x, y);
            if (image.pixel(p) != White ||
                std::any_of(labels.begin(), labels.end(),
                            [p](const QRect &r) { return r.contains(p); }))
                continue;
            const int ring = nearestRing(p);
            QVERIFY2(offRing(p, ring) <= 1.5,
                     qPrintable(QStringLiteral("pixel %1, %2 off every ring").arg(x).arg(y)));
            const double a = directionOf(p);
            QVERIFY2(a >= -19 || a <= -161,
                     qPrintable(QStringLiteral("pixel %1, %2 in the opening").arg(x).arg(y)));
            if (a >= 0 && a <= 180)
                ringPixels[ring] << p;
        }
    }
    // Each label inside the widget is drawn.
    for (int k = 0; k < labels.size(); ++k) {
        const QRect box = labels[k] & image.rect();
        if (box.height() == labels[k].height())
            QVERIFY2(!inkBounds(image, box).isEmpty(), qPrintable(QString::number(k / 2 + 1)));
    }

    // Along the upper half of each ring that fits the widget, run by run; the
    // runs cut by 0 and 180 degrees are left out.
    for (int ring = 1; ring <= 8; ++ring) {
        QList<QPoint> &lit = ringPixels[ring];
        std::sort(lit.begin(), lit.end(),
                  [](QPoint a, QPoint b) { return directionOf(a) < directionOf(b); });
        QList<int> dashes, gaps;
        int run = 1;
        for (int k = 1; k < lit.size(); ++k) {
            const QPoint step = lit[k] - lit[k - 1];
            const int distance = qMax(qAbs(step.x()), qAbs(step.y()));
            if (distance <= 1) {
                ++run;
                continue;
            }
            dashes << run;
            gaps << qRound(pixelSteps(ringDiameter(ring) / 2.0, directionOf(lit[k - 1]),
                                      directionOf(lit[k]))) -
                        1;
            run = 1;
        }
        dashes.removeFirst();
        gaps.removeFirst();
        // A dash and a gap take 31 pixel steps on average; the two cut runs
        // and the runs at the ends are not counted.
        const int expected = int(pixelSteps(ringDiameter(ring) / 2.0, 0, 180) / 31) - 2;
        QVERIFY2(dashes.size() >= expected,
                 qPrintable(QStringLiteral("ring %1: %2 dashes").arg(ring).arg(dashes.size())));
        for (int k = 0; k < dashes.size(); ++k) {
            QVERIFY2(dashes[k] == 2 || dashes[k] == 20, qPrintable(QString::number(ring)));
            if (k > 0)
                QVERIFY(dashes[k] != dashes[k - 1]);
        }
        for (const int gap : gaps)
            QVERIFY2(gap >= 19 && gap <= 21,
                     qPrintable(QStringLiteral("ring %1 gap %2").arg(ring).arg(gap)));
    }
}

void tst_View::sector_data()
{
    QTest::addColumn<int>("areaLimit");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");

    QTest::newRow("40") << 40 << 70 << 110;
    QTest::newRow("91, truncated start") << 91 << 44 << 135;
    QTest::newRow("180, half-disc") << 180 << 0 << 180;
}

// Two radii of 410 pixels from O at the sector's edges and the arc between
// them: nothing else is green.
void tst_View::sector()
{
    QFETCH(int, areaLimit);
    QFETCH(int, first);
    QFETCH(int, last);

    rysowanie view;
    view.resize(831, 561);
    view.ogranicz_obszar(areaLimit);
    view.czy_ogranicz_obszar(2);
    const QImage image = rendered(view);

    const auto onRadius = [](QPoint p, int degrees) {
        const double a = degrees * M_PI / 180;
        const double u = p.x() + 0.5 - O.x(), v = O.y() - (p.y() + 0.5);
        const double along = u * std::cos(a) + v * std::sin(a);
        return along >= -1 && along <= 411 && qAbs(v * std::cos(a) - u * std::sin(a)) <= 1.5;
    };
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QPoint p(x, y);
            if (image.pixel(p) != Green)
                continue;
            const double a = directionOf(p);
            const bool onArc =
                qAbs(radiusOf(p) - 410) <= 1.5 && a >= first - 0.5 && a <= last + 0.5;
            QVERIFY2(onArc || onRadius(p, first) || onRadius(p, last),
                     qPrintable(QStringLiteral("pixel %1, %2").arg(x).arg(y)));
        }
    }
    const auto pointAt = [](double degrees, double r) {
        const double a = degrees * M_PI / 180;
        return QPoint(int(std::floor(O.x() + r * std::cos(a))),
                      int(std::floor(O.y() - r * std::sin(a))));
    };
    for (int r = 40; r <= 400; r += 20) {
        QVERIFY2(near(image, pointAt(first, r), Green), qPrintable(QString::number(r)));
        QVERIFY2(near(image, pointAt(last, r), Green), qPrintable(QString::number(r)));
    }
    for (int a = first + 1; a < last; ++a)
        QVERIFY2(near(image, pointAt(a, 409.5), Green), qPrintable(QString::number(a)));
}

// Markers cover the sector's outline and the head covers both: with the head
// facing right along the sector's lower edge, one marker lies on that edge and
// one under the head's middle cup.
void tst_View::stacking()
{
    rysowanie view;
    view.resize(831, 561);
    view.czy_ogranicz_obszar(2);
    view.setAngle(0);
    view.setPoint(5200, 5200); // centred at O + (100, 0)
    view.setPoint(0, 0);       // centred at O + (2, 0)
    const QImage image = rendered(view);

    // The edge runs along row 415.
    QCOMPARE(image.pixel(505, 415), Green);
    QCOMPARE(image.pixel(525, 415), Green);
    for (int x = 513; x <= 517; ++x)
        QVERIFY(image.pixel(x, 415) == Red || image.pixel(x, 415) == Yellow);
    QCOMPARE(image.pixel(514, 414), Yellow);

    for (int x = 411; x <= 418; ++x)
        QVERIFY(image.pixel(x, 415) != Green);
    const QRect underCup(414, 412, 7, 7);
    for (int y = underCup.top(); y <= underCup.bottom(); ++y) {
        for (int x = underCup.left(); x <= underCup.right(); ++x)
            QVERIFY(image.pixel(x, y) != Yellow);
    }
    QCOMPARE(image.pixel(417, 415), Red);

    // Drawn without antialiasing: nothing but the pure colours.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            QVERIFY(c == Black || c == Red || c == Yellow || c == Green);
        }
    }
}

void tst_View::layerMatchesDirectDrawing_data()
{
    QTest::addColumn<ViewAction>("scene");

    QTest::newRow("added after a paint") << ViewAction([](rysowanie &v) {
        paintOnce(v);
        addEchoes(v, 0);
    });
    QTest::newRow("added before any paint") << ViewAction([](rysowanie &v) { addEchoes(v, 0); });
    QTest::newRow("resized after adding") << ViewAction([](rysowanie &v) {
        paintOnce(v);
        addEchoes(v, 0);
        v.resize(700, 500);
    });
    QTest::newRow("cleared and refilled") << ViewAction([](rysowanie &v) {
        addEchoes(v, 0);
        paintOnce(v);
        v.wyczysc();
        addEchoes(v, 7);
    });
    // Markers repeated with others drawn over them in between, the layer
    // built once: the latest of each repeat is the one on top.
    QTest::newRow("repeated, gathered in a batch") << ViewAction([](rysowanie &v) {
        paintOnce(v);
        v.beginPoints();
        for (const int shift : {0, 7, 0, 3, 7})
            addEchoes(v, shift);
        v.endPoints();
    });
    QTest::newRow("repeated, resized") << ViewAction([](rysowanie &v) {
        for (const int shift : {7, 0, 7})
            addEchoes(v, shift);
        v.resize(700, 500);
    });
}

// The picture with its echoes kept in a layer equals the picture with every
// echo drawn afresh onto it, pixel for pixel.
void tst_View::layerMatchesDirectDrawing()
{
    QFETCH(ViewAction, scene);

    rysowanie view;
    setOptions(view);
    scene(view);
    view.setAngle(120);
    QVERIFY(view.storedPoints().size() > 600);

    rysowanie withoutPoints;
    setOptions(withoutPoints);
    withoutPoints.resize(view.size());
    withoutPoints.setAngle(120);
    QImage expected = rendered(withoutPoints);
    drawPointsDirectly(expected, view);

    QCOMPARE(rendered(view), expected);
}

void tst_View::markerAtScale_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("servo");

    QTest::newRow("twice the size, up") << QSize(1662, 1122) << 90;
    QTest::newRow("twice the size, right") << QSize(1662, 1122) << 0;
    QTest::newRow("wider, same height") << QSize(1231, 561) << 90;
    QTest::newRow("half the size, left") << QSize(416, 281) << 180;
}

// The picture of 831 x 561 pixels scaled to fit and centred: the head moves
// with it, a marker's distance from the head scales and its 4 pixels stay.
void tst_View::markerAtScale()
{
    QFETCH(QSize, size);
    QFETCH(int, servo);

    rysowanie view;
    view.resize(size);
    view.setAngle(servo);
    view.setPoint(5200, 5200); // stored at (-2, -102): 100 units ahead of O
    const QImage image = rendered(view);

    const double fit = qMin(size.width() / 831.0, size.height() / 561.0);
    const QPointF pole(std::floor((size.width() - 831 * fit) / 2 + 415 * fit + 0.5),
                       std::floor((size.height() - 561 * fit) / 2 + 415 * fit + 0.5));
    const double a = servo * M_PI / 180;
    const QPointF centre = pole + 100 * fit * QPointF(std::cos(a), -std::sin(a));
    const QRect around(QPoint(int(centre.x()) - 8, int(centre.y()) - 8), QSize(17, 17));
    const QRect ink = inkBounds(image, around);
    QVERIFY2(
        qAbs(ink.center().x() - centre.x()) <= 1.5 && qAbs(ink.center().y() - centre.y()) <= 1.5,
        qPrintable(QStringLiteral("marker at %1, %2").arg(ink.center().x()).arg(ink.center().y())));
    // Five pixels on whole coordinates, four on others, as at the default size.
    QVERIFY2(ink.width() >= 4 && ink.width() <= 5 && ink.height() >= 4 && ink.height() <= 5,
             qPrintable(QStringLiteral("%1 x %2").arg(ink.width()).arg(ink.height())));
    QCOMPARE(view.viewTransform().pole(), pole);
}

void tst_View::zoomAboutCursor_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("cursor");
    QTest::addColumn<int>("notches");

    QTest::newRow("default size, in") << QSize(831, 561) << QPoint(600, 200) << 3;
    QTest::newRow("large, in at the head") << QSize(1600, 1000) << QPoint(799, 740) << 2;
    QTest::newRow("small, in then part out") << QSize(700, 450) << QPoint(100, 400) << 5;
}

// What lies under the cursor stays under it; each notch zooms by a quarter.
void tst_View::zoomAboutCursor()
{
    QFETCH(QSize, size);
    QFETCH(QPoint, cursor);
    QFETCH(int, notches);

    rysowanie view;
    view.resize(size);
    const QPointF under = view.viewTransform().pixelsToMm(cursor);
    const double scale = view.viewTransform().scale();
    QSignalSpy changes(&view, &rysowanie::viewTransformChanged);
    QWheelEvent wheel(cursor, view.mapToGlobal(cursor), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&view, &wheel);
    QCOMPARE(changes.count(), 1);
    QVERIFY(!view.viewTransform().isWhole());
    QVERIFY(qAbs(view.viewTransform().scale() / scale - std::pow(1.25, notches)) < 1e-9);
    const QPointF after = view.viewTransform().pixelsToMm(cursor);
    QVERIFY2(QLineF(under, after).length() < 1e-6,
             qPrintable(QString::number(QLineF(under, after).length())));

    // The millimetres a pixel covers shrink with the zoom.
    const QPointF step = view.viewTransform().pixelsToMm(cursor + QPoint(1, 0)) - after;
    QVERIFY(qAbs(step.x() - 50 * 0.085 / view.viewTransform().scale()) < 1e-9);
}

void tst_View::dragPans()
{
    rysowanie view;
    view.resize(831, 561);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QPoint from(300, 300), to(420, 250);
    const QPointF under = view.viewTransform().pixelsToMm(from);
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(&view, from + QPoint(50, 10));
    QTest::mouseMove(&view, to);
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, to);
    QVERIFY(QLineF(view.viewTransform().pixelsToMm(to), under).length() < 1e-6);
    QCOMPARE(view.viewTransform().pole(), QPointF(415 + 120, 415 - 50));
    // Released, moving the mouse pans nothing.
    QTest::mouseMove(&view, QPoint(10, 10));
    QCOMPARE(view.viewTransform().pole(), QPointF(415 + 120, 415 - 50));
}

namespace {

// The picture as the screen shows it, from the view's kept echo layer.
QImage onScreen(rysowanie &view)
{
    return view.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// The picture a view that was never panned or zoomed shows at that place.
QImage freshlyPainted(const rysowanie &like, int extraEchoes)
{
    rysowanie fresh;
    setOptions(fresh);
    fresh.resize(like.size());
    addEchoes(fresh, 0);
    for (int i = 0; i < extraEchoes; ++i) {
        fresh.setAngle(i * 7 % 181);
        fresh.setPoint(3000 + 40 * i, 3000 + 40 * i);
    }
    fresh.setViewTransform(like.viewTransform());
    return onScreen(fresh);
}

QString differences(const QImage &a, const QImage &b, const QRect &area)
{
    if (a.size() != b.size())
        return QStringLiteral("sizes differ");
    int count = 0;
    QPoint first;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y) && count++ == 0)
                first = QPoint(x, y);
        }
    }
    return count == 0 ? QString()
                      : QStringLiteral("%1 pixels differ, the first at %2, %3")
                            .arg(count)
                            .arg(first.x())
                            .arg(first.y());
}

} // namespace

void tst_View::draggedAsFreshPaint_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QList<QPoint>>("steps"); // of the mouse, from 300, 300
    QTest::addColumn<int>("echoesDuring");    // added while the drag is held

    const QList<QPoint> down{{37, 21}, {80, 45}, {123, 66}};
    QTest::newRow("default size, right and down") << QSize(831, 561) << 1.0 << down << 0;
    QTest::newRow("default size, left and up")
        << QSize(831, 561) << 1.0 << QList<QPoint>{{-5, -3}, {-140, -20}, {-211, -97}} << 0;
    QTest::newRow("zoomed, larger") << QSize(1000, 640) << 2.5 << down << 0;
    QTest::newRow("echoes during the drag") << QSize(831, 561) << 1.5 << down << 40;
    QTest::newRow("off the view and back")
        << QSize(831, 561) << 1.0 << QList<QPoint>{{-700, 400}, {-60, 30}} << 0;
}

// A drag moves the echoes the screen already shows with the picture; once it
// ends, the view shows what a fresh paint at the new place shows, pixel for
// pixel, the echoes it brought into sight and those added meanwhile included.
void tst_View::draggedAsFreshPaint()
{
    QFETCH(QSize, size);
    QFETCH(double, zoom);
    QFETCH(QList<QPoint>, steps);
    QFETCH(int, echoesDuring);

    rysowanie view;
    setOptions(view);
    view.resize(size);
    addEchoes(view, 0);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setViewTransform(view.viewTransform().zoomedAbout(QPointF(420, 260), zoom));
    const QImage before = onScreen(view);
    const QPoint from(300, 300);
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, from);
    for (const QPoint &step : std::as_const(steps))
        QTest::mouseMove(&view, from + step);

    // Held: what was in sight has moved with the drag, but where an edge cut
    // an echo, then or now.
    const QPoint moved = steps.last();
    const QMargins cut(12, 12, 12, 12);
    const QRect whole(QPoint(), size);
    const QRect kept = whole.translated(moved).marginsRemoved(cut) & whole.marginsRemoved(cut);
    if (!kept.isEmpty()) {
        const qreal dpr = view.devicePixelRatio();
        const QString fault =
            differences(onScreen(view), freshlyPainted(view, 0),
                        QRect(kept.topLeft() * dpr, kept.size() * dpr).adjusted(0, 0, -1, -1));
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
    for (int i = 0; i < echoesDuring; ++i) {
        view.setAngle(i * 7 % 181);
        view.setPoint(3000 + 40 * i, 3000 + 40 * i);
    }

    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, from + moved);
    const QImage after = onScreen(view);
    const QString fault =
        differences(after, freshlyPainted(view, echoesDuring), QRect(QPoint(), after.size()));
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QVERIFY(after != before);
}

void tst_View::wholeRangeAgain_data()
{
    QTest::addColumn<ViewAction>("reset");

    QTest::newRow("double click") << ViewAction([](rysowanie &v) {
        QTest::mouseDClick(&v, Qt::LeftButton, Qt::NoModifier, QPoint(50, 60));
    });
    QTest::newRow("0") << ViewAction([](rysowanie &v) { QTest::keyClick(&v, Qt::Key_0); });
    QTest::newRow("0 on the keypad")
        << ViewAction([](rysowanie &v) { QTest::keyClick(&v, Qt::Key_0, Qt::KeypadModifier); });
    QTest::newRow("wheel out past the whole") << ViewAction([](rysowanie &v) {
        QWheelEvent wheel(QPointF(10, 10), v.mapToGlobal(QPointF(10, 10)), QPoint(),
                          QPoint(0, -1200), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&v, &wheel);
    });
}

// Zoomed and panned, then back to the picture a new view shows, pixel for pixel.
void tst_View::wholeRangeAgain()
{
    QFETCH(ViewAction, reset);

    rysowanie view;
    setOptions(view);
    addEchoes(view, 0);
    const QImage whole = rendered(view);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setViewTransform(
        view.viewTransform().zoomedAbout(QPointF(500, 100), 3).pannedBy({-40, 25}));
    QVERIFY(rendered(view) != whole);
    reset(view);
    QVERIFY(view.viewTransform().isWhole());
    QCOMPARE(rendered(view), whole);
}

// "Zapisz" writes what the view shows, zoomed, at the view's size.
void tst_View::exportShowsZoom()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    rysowanie view;
    setOptions(view);
    view.resize(1000, 640);
    addEchoes(view, 0);
    view.setViewTransform(view.viewTransform().zoomedAbout(QPointF(500, 300), 2.5));
    view.exportPNG(folder.filePath("zoomed"));
    const QImage saved(folder.filePath("zoomed.png"));
    QCOMPARE(saved.size(), QSize(1000, 640));
    QCOMPARE(saved.convertToFormat(QImage::Format_ARGB32), rendered(view));
}

void tst_View::ringStatesItsDistance_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<int>("centimetres");

    // Labels no other label on show ends with.
    QTest::newRow("default size") << QSize(831, 561) << 1.0 << 100;
    QTest::newRow("default size, zoomed") << QSize(831, 561) << 2.5 << 60;
    QTest::newRow("large") << QSize(1600, 1000) << 1.0 << 100;
    QTest::newRow("large, zoomed") << QSize(1600, 1000) << 2.5 << 60;
}

// Wherever the label is found in the picture, the ring whose end it sits at
// has the radius of the label's distance: centimetres in view units of
// 50 x 0.085 mm, times the scale that fits 831 x 561 into the view, times the
// zoom.
void tst_View::ringStatesItsDistance()
{
    QFETCH(QSize, size);
    QFETCH(double, zoom);
    QFETCH(int, centimetres);

    rysowanie view;
    view.resize(size);
    view.rysuj_siatke(2);
    view.setViewTransform(view.viewTransform().zoomedAbout(view.viewTransform().pole(), zoom));
    const QString fault = ringLabelFault(rendered(view), view.viewTransform().pole(),
                                         zoom * qMin(size.width() / 831.0, size.height() / 561.0),
                                         view.font(), centimetres);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

QTEST_MAIN(tst_View)
#include "tst_view.moc"
