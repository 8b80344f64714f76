// SPDX-License-Identifier: MIT
// Echoes that fade with the age of their shots, and echoes coloured by side
// or by age with a legend, on the sonar view.
#include "rysowanie.h"

#include <QtTest>

#include <cmath>

namespace {

using Persistence = Trails::Persistence;
using Colours = Trails::Colours;

constexpr QRgb Black = 0xff000000;

QImage rendered(rysowanie &view)
{
    QImage image(view.size(), QImage::Format_ARGB32);
    view.render(&image);
    return image;
}

// A shot at servo angle 90 whose echo lies straight ahead, about 40 cm out
// for range 4000, heard alike by both sensors.
RecordingRow echoAt(qint64 timeMs, int angle = 90, int range = 4000, int rightOffset = 0)
{
    return RecordingRow::pair(timeMs, angle, range, range + rightOffset, false);
}

// A shot without a reply: it moves the moment a replay stands at, nothing else.
RecordingRow silence(qint64 timeMs)
{
    return RecordingRow::noReply(timeMs, 90, false);
}

// The pixel at the centre of the view's echo's marker.
QPoint centreOf(const rysowanie &view, qsizetype echo)
{
    const QPointF at =
        view.viewTransform().mmToPixels(markerCentreMm(view.shots().echoes().at(echo)));
    return QPoint(int(std::floor(at.x())), int(std::floor(at.y())));
}

// A view of the window's size, live on its clock.
void prepare(rysowanie &view, const Trails &trails)
{
    view.resize(831, 561);
    view.setTrails(trails);
}

// A view that stands, as a replay does, at its last shot.
struct ReplayedView
{
    rysowanie view;
    explicit ReplayedView(const Trails &trails)
    {
        prepare(view, trails);
        view.followShownShots();
    }
};

// Each channel of colour at the opacity of alpha, over black.
QRgb over(QRgb colour, double alpha)
{
    return qRgb(qRound(qRed(colour) * alpha), qRound(qGreen(colour) * alpha),
                qRound(qBlue(colour) * alpha));
}

bool nearly(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) <= 1 && qAbs(qGreen(a) - qGreen(b)) <= 1 &&
           qAbs(qBlue(a) - qBlue(b)) <= 1;
}

// The corner where the legend goes, clear of every ring and marker here.
const QRect LegendCorner(0, 0, 120, 90);

bool blank(const QImage &image, const QRect &area)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.pixel(x, y) != Black)
                return false;
        }
    }
    return true;
}

bool holds(const QImage &image, const QRect &area, QRgb colour)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.pixel(x, y) == (colour | 0xff000000))
                return true;
        }
    }
    return false;
}

// Okabe and Ito's colours, as their paper gives them.
constexpr QRgb Orange = qRgb(230, 159, 0);
constexpr QRgb SkyBlue = qRgb(86, 180, 233);
constexpr QRgb BluishGreen = qRgb(0, 158, 115);
constexpr QRgb OkabeYellow = qRgb(240, 228, 66);
constexpr QRgb ReddishPurple = qRgb(204, 121, 167);
constexpr QRgb Blue = qRgb(0, 114, 178);

} // namespace

class tst_Trails : public QObject
{
    Q_OBJECT

private slots:
    void fadesByShotTime_data();
    void fadesByShotTime();
    void yellowFadesWholeMarker();
    void fadesOnTheLiveClock();
    void fadesWhileDragged();
    void liveClockRepaintsAsEchoesAge();
    void replayFadesAtTheRecordingsPace();
    void layerMatchesFreshPicture_data();
    void layerMatchesFreshPicture();
    void stepsBackMatchFreshPicture_data();
    void stepsBackMatchFreshPicture();
    void defaultPictureUnchanged();
    void offShowsLatestPassOnly();
    void coloursBySide();
    void coloursByAge_data();
    void coloursByAge();
    void legend_data();
    void legend();
    void names();
};

// An echo at 1 s, the picture at a later shot's time: fully there at once,
// linearly fainter in steps of a thirtieth of the time, gone at its end.
void tst_Trails::fadesByShotTime_data()
{
    QTest::addColumn<Persistence>("persistence");
    QTest::addColumn<qint64>("pictureMs");
    QTest::addColumn<double>("alpha");

    QTest::newRow("15 s, at once") << Persistence::Seconds15 << qint64(1000) << 1.0;
    QTest::newRow("15 s, half way") << Persistence::Seconds15 << qint64(8500) << 0.5;
    QTest::newRow("15 s, within the step") << Persistence::Seconds15 << qint64(8999) << 0.5;
    QTest::newRow("15 s, last step") << Persistence::Seconds15 << qint64(15500) << 1.0 / 30;
    QTest::newRow("15 s, gone") << Persistence::Seconds15 << qint64(16000) << 0.0;
    QTest::newRow("30 s, half way") << Persistence::Seconds30 << qint64(16000) << 0.5;
    QTest::newRow("1 min, a quarter") << Persistence::Minute1 << qint64(16000) << 0.75;
    QTest::newRow("3 min, gone") << Persistence::Minutes3 << qint64(181000) << 0.0;
    QTest::newRow("until cleared, hours on")
        << Persistence::UntilCleared << qint64(10 * 3600 * 1000) << 1.0;
}

void tst_Trails::fadesByShotTime()
{
    QFETCH(Persistence, persistence);
    QFETCH(qint64, pictureMs);
    QFETCH(double, alpha);

    ReplayedView replayed({persistence, Colours::BySide});
    rysowanie &view = replayed.view;
    QVERIFY(view.addShot(echoAt(1000)));
    const QPoint centre = centreOf(view, 0);
    const QRgb full = rendered(view).pixel(centre);
    QCOMPARE(full, BluishGreen | 0xff000000);
    view.addShot(silence(pictureMs));
    QVERIFY2(nearly(rendered(view).pixel(centre), over(full, alpha)),
             qPrintable(QString::number(rendered(view).pixel(centre), 16)));
}

// The outline fades with the fill: no pixel of the marker stays bright.
void tst_Trails::yellowFadesWholeMarker()
{
    ReplayedView replayed({Persistence::Seconds15, Colours::Yellow});
    rysowanie &view = replayed.view;
    view.addShot(echoAt(0));
    const QRect around(centreOf(view, 0) - QPoint(4, 4), QSize(9, 9));
    const QImage fresh = rendered(view);
    QVERIFY(holds(fresh, around, qRgb(255, 255, 0)) && holds(fresh, around, qRgb(255, 0, 0)));
    view.addShot(silence(7500));
    const QImage half = rendered(view);
    for (int y = around.top(); y <= around.bottom(); ++y) {
        for (int x = around.left(); x <= around.right(); ++x)
            QVERIFY(nearly(half.pixel(x, y), over(fresh.pixel(x, y), 0.5)));
    }
}

// Live, the picture is as of the view's clock, shot or no shot.
void tst_Trails::fadesOnTheLiveClock()
{
    rysowanie view;
    prepare(view, {Persistence::Seconds15, Colours::BySide});
    view.continueLiveFrom(1000);
    view.setPoint(4000, 4000);
    const QPoint centre = centreOf(view, 0);
    QVERIFY(rendered(view).pixel(centre) != Black);
    view.continueLiveFrom(8500);
    QVERIFY(nearly(rendered(view).pixel(centre), over(BluishGreen, 0.5)));
    view.continueLiveFrom(16000);
    QCOMPARE(rendered(view).pixel(centre), Black);
}

// A pan held for seconds: the echoes it carries fade on as still ones do.
void tst_Trails::fadesWhileDragged()
{
    rysowanie view;
    prepare(view, {Persistence::Seconds15, Colours::BySide});
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.continueLiveFrom(1000);
    view.setPoint(4000, 4000);
    QVERIFY(rendered(view).pixel(centreOf(view, 0)) != Black);
    const QPoint from(300, 300);
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(&view, from + QPoint(20, 10));
    const QPoint centre = centreOf(view, 0);
    QCOMPARE(rendered(view).pixel(centre), BluishGreen | 0xff000000);
    view.continueLiveFrom(8500);
    QVERIFY2(nearly(rendered(view).pixel(centre), over(BluishGreen, 0.5)),
             qPrintable(QString::number(rendered(view).pixel(centre), 16)));
    view.continueLiveFrom(16000);
    QCOMPARE(rendered(view).pixel(centre), Black);
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, from + QPoint(20, 10));
}

// The view paints again by itself when its echoes have aged a step, and not
// once they are all gone.
void tst_Trails::liveClockRepaintsAsEchoesAge()
{
    rysowanie view;
    prepare(view, {Persistence::Seconds15, Colours::Yellow});
    int paints = 0;
    struct Counter : QObject
    {
        int *paints;
        explicit Counter(int *count) : paints(count) {}
        bool eventFilter(QObject *, QEvent *event) override
        {
            *paints += event->type() == QEvent::Paint;
            return false;
        }
    } counter(&paints);
    view.installEventFilter(&counter);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.continueLiveFrom(1000);
    view.setPoint(4000, 4000);
    // A step is half a second: the next begins a tenth of a second on.
    view.continueLiveFrom(8400);
    QTRY_VERIFY(paints > 0);
    paints = 0;
    QTRY_VERIFY(paints > 0);

    paints = 0;
    view.continueLiveFrom(17000);
    QTRY_VERIFY(paints > 0);
    paints = 0;
    QTest::qWait(600);
    QCOMPARE(paints, 0);
}

// At each shot of a replay the picture is as it was live after that shot:
// the recording's times, not the replay's, age the echoes, and stepping back
// brings them back.
void tst_Trails::replayFadesAtTheRecordingsPace()
{
    ReplayedView replayed({Persistence::Seconds15, Colours::BySide});
    rysowanie &view = replayed.view;
    view.addShot(echoAt(0, 90));
    for (int i = 1; i <= 20; ++i)
        view.addShot(echoAt(i * 1000, 60));
    const QPoint first = centreOf(view, 0);
    view.showShots(16); // at 15 s
    QCOMPARE(rendered(view).pixel(first), Black);
    view.showShots(9); // at 8 s
    QVERIFY(nearly(rendered(view).pixel(first), over(BluishGreen, 7.0 / 15)));
    view.showShots(1);
    QCOMPARE(rendered(view).pixel(first), BluishGreen | 0xff000000);
}

using Build = std::function<void(rysowanie &)>;
Q_DECLARE_METATYPE(Build)

void tst_Trails::layerMatchesFreshPicture_data()
{
    QTest::addColumn<Trails>("trails");
    QTest::addColumn<Build>("build");

    // Echoes over many angles and ranges, a tenth of a second apart, some on
    // top of others; painted every few shots as a live view would be.
    const auto shots = [](rysowanie &view, bool paintBetween) {
        for (int i = 0; i < 400; ++i) {
            view.setAngle((i * 37) % 181);
            view.addShot(echoAt(i * 100, (i * 37) % 181, 1500 + (i * 7919) % 15000, i % 5 - 2));
            if (paintBetween && i % 7 == 0)
                rendered(view);
        }
    };
    const QList<Trails> all{
        {Persistence::UntilCleared, Colours::Yellow}, {Persistence::Seconds15, Colours::Yellow},
        {Persistence::Seconds30, Colours::ByAge},     {Persistence::UntilCleared, Colours::ByAge},
        {Persistence::UntilCleared, Colours::BySide}, {Persistence::Off, Colours::ByAge}};
    for (const Trails &trails : all) {
        const QString name =
            Trails::persistenceName(trails.persistence) + "/" + Trails::coloursName(trails.colours);
        QTest::newRow(qPrintable(name + ", painted between"))
            << trails << Build([shots](rysowanie &v) { shots(v, true); });
        QTest::newRow(qPrintable(name + ", stepped back and on"))
            << trails << Build([shots](rysowanie &v) {
                   shots(v, true);
                   v.showShots(150);
                   rendered(v);
                   v.showShots(300);
               });
        QTest::newRow(qPrintable(name + ", panned by whole pixels"))
            << trails << Build([shots](rysowanie &v) {
                   v.setViewTransform(v.viewTransform().zoomedAbout(QPointF(400, 300), 2));
                   shots(v, true);
                   for (const QPointF by : {QPointF(37, -12), QPointF(-5, 90)}) {
                       v.setViewTransform(v.viewTransform().pannedBy(by));
                       rendered(v);
                   }
               });
        QTest::newRow(qPrintable(name + ", gathered")) << trails << Build([shots](rysowanie &v) {
            rendered(v);
            v.beginPoints();
            shots(v, false);
            v.endPoints();
        });
    }
}

// A view that never had more than the shots the given one shows.
QImage freshPicture(const rysowanie &view)
{
    ReplayedView fresh(view.trails());
    for (qsizetype i = 0; i < view.shots().shownShots(); ++i)
        fresh.view.addShot(view.shots().shots().at(i));
    fresh.view.setAngle(view.currentBeamAngle() + 90);
    fresh.view.setViewTransform(view.viewTransform());
    return rendered(fresh.view);
}

// However the echoes came, the picture equals one drawn at once from them.
void tst_Trails::layerMatchesFreshPicture()
{
    QFETCH(Trails, trails);
    QFETCH(Build, build);

    ReplayedView replayed(trails);
    build(replayed.view);
    QCOMPARE(rendered(replayed.view), freshPicture(replayed.view));
}

void tst_Trails::stepsBackMatchFreshPicture_data()
{
    QTest::addColumn<Trails>("trails");
    QTest::addColumn<double>("zoom");

    for (const Trails &trails : QList<Trails>{{Persistence::UntilCleared, Colours::Yellow},
                                              {Persistence::Seconds15, Colours::Yellow},
                                              {Persistence::Seconds30, Colours::ByAge},
                                              {Persistence::UntilCleared, Colours::ByAge},
                                              {Persistence::UntilCleared, Colours::BySide},
                                              {Persistence::Off, Colours::ByAge}}) {
        for (const double zoom : {1.0, 3.0}) {
            QTest::newRow(qPrintable(Trails::persistenceName(trails.persistence) + "/" +
                                     Trails::coloursName(trails.colours) + " x" +
                                     QString::number(zoom)))
                << trails << zoom;
        }
    }
}

// The same few places swept again and again, each echo near others, as a room
// that stays still gives them; then a replay's steps back, each painted and
// each the picture of a view that never had the shots stepped over.
void tst_Trails::stepsBackMatchFreshPicture()
{
    QFETCH(Trails, trails);
    QFETCH(double, zoom);

    ReplayedView replayed(trails);
    rysowanie &view = replayed.view;
    view.setViewTransform(view.viewTransform().zoomedAbout(QPointF(415, 400), zoom));
    for (int i = 0; i < 240; ++i) {
        const int angle = 60 + (i % 60) / 2;
        view.setAngle(angle);
        view.addShot(echoAt(i * 100, angle, 4000 + (i % 3) * 40, i % 5 - 2));
        if (i % 7 == 0)
            rendered(view);
    }
    rendered(view);
    for (int shown = 239; shown > 200; --shown) {
        view.showShots(shown);
        QCOMPARE(rendered(view), freshPicture(view));
    }
}

// The picture's own trails, chosen again after others, give the very picture
// of a view never set: yellow discs outlined in red, kept until cleared.
void tst_Trails::defaultPictureUnchanged()
{
    rysowanie untouched, reset;
    for (rysowanie *view : {&untouched, &reset}) {
        view->resize(831, 561);
        view->rysuj_siatke(2);
        for (int i = 0; i < 200; ++i) {
            view->setAngle(i % 181);
            view->setPoint(1000 + i * 50, 1000 + i * 50 + (i % 3 - 1) * 100);
        }
    }
    QCOMPARE(Trails(), (Trails{Persistence::UntilCleared, Colours::Yellow}));
    QCOMPARE(untouched.trails(), Trails());
    reset.setTrails({Persistence::Seconds15, Colours::BySide});
    rendered(reset);
    reset.setTrails(Trails());
    reset.continueLiveFrom(24 * 3600 * 1000);
    QCOMPARE(rendered(reset), rendered(untouched));
}

// Without persistence each angle shows its latest shot's echo alone, and an
// angle whose latest shot heard nothing shows nothing.
void tst_Trails::offShowsLatestPassOnly()
{
    rysowanie view;
    prepare(view, {Persistence::Off, Colours::Yellow});
    view.setAngle(60);
    view.setPoint(4000, 4000);
    view.setAngle(120);
    view.setPoint(5000, 5000);
    view.setAngle(60);
    view.setPoint(8000, 8000);
    const QRect first(centreOf(view, 0) - QPoint(1, 1), QSize(3, 3));
    const QRect other(centreOf(view, 1) - QPoint(1, 1), QSize(3, 3));
    const QRect latest(centreOf(view, 2) - QPoint(1, 1), QSize(3, 3));
    QImage image = rendered(view);
    QVERIFY(blank(image, first));
    QVERIFY(!blank(image, other));
    QVERIFY(!blank(image, latest));

    view.setAngle(120);
    view.addUnheardShot(5000, 20000);
    image = rendered(view);
    QVERIFY(blank(image, other));
    QVERIFY(!blank(image, latest));
    // Kept until cleared, every echo shows again.
    view.setTrails(Trails());
    image = rendered(view);
    QVERIFY(!blank(image, first) && !blank(image, other) && !blank(image, latest));
}

// Left, right and both alike in three of Okabe and Ito's colours, solid
// discs, each the same in a picture kept until cleared however old.
void tst_Trails::coloursBySide()
{
    ReplayedView replayed({Persistence::UntilCleared, Colours::BySide});
    rysowanie &view = replayed.view;
    view.addShot(echoAt(0, 150, 4000, 300)); // the left sensor nearer
    view.addShot(echoAt(0, 90, 4000, -300)); // the right one nearer
    view.addShot(echoAt(0, 30, 4000));
    QCOMPARE(view.shots().echoes().at(0).side, EchoSide::Left);
    QCOMPARE(view.shots().echoes().at(1).side, EchoSide::Right);
    view.addShot(silence(3600 * 1000));
    const QImage image = rendered(view);
    const QList<QRgb> expected{Orange, SkyBlue, BluishGreen};
    for (int i = 0; i < 3; ++i) {
        const QRect marker(centreOf(view, i) - QPoint(1, 1), QSize(3, 3));
        for (int y = marker.top(); y <= marker.bottom(); ++y) {
            for (int x = marker.left(); x <= marker.right(); ++x)
                QCOMPARE(image.pixel(x, y), expected[i] | 0xff000000);
        }
    }
}

// Newest yellow, then orange, reddish purple and blue as the echo ages:
// thirds of a fading time, or 15 s, 1 min and 3 min where echoes stay.
void tst_Trails::coloursByAge_data()
{
    QTest::addColumn<Persistence>("persistence");
    QTest::addColumn<qint64>("ageMs");
    QTest::addColumn<QRgb>("colour");

    QTest::newRow("kept, new") << Persistence::UntilCleared << qint64(0) << OkabeYellow;
    QTest::newRow("kept, 14 s") << Persistence::UntilCleared << qint64(14000) << OkabeYellow;
    QTest::newRow("kept, 15 s") << Persistence::UntilCleared << qint64(15000) << Orange;
    QTest::newRow("kept, 1 min") << Persistence::UntilCleared << qint64(60000) << ReddishPurple;
    QTest::newRow("kept, 3 min") << Persistence::UntilCleared << qint64(180000) << Blue;
    QTest::newRow("kept, a day") << Persistence::UntilCleared << qint64(86400000) << Blue;
    QTest::newRow("off, 2 min") << Persistence::Off << qint64(120000) << ReddishPurple;
    QTest::newRow("3 min, 1 min") << Persistence::Minutes3 << qint64(60000) << Orange;
}

void tst_Trails::coloursByAge()
{
    QFETCH(Persistence, persistence);
    QFETCH(qint64, ageMs);
    QFETCH(QRgb, colour);

    Trails trails{persistence, Colours::ByAge};
    ReplayedView replayed(trails);
    rysowanie &view = replayed.view;
    view.addShot(echoAt(0));
    view.addShot(silence(ageMs));
    const double alpha = trails.fadeMs() > 0 ? 1 - double(ageMs) / trails.fadeMs() : 1;
    QVERIFY(nearly(rendered(view).pixel(centreOf(view, 0)), over(colour, alpha)));
}

void tst_Trails::legend_data()
{
    QTest::addColumn<Trails>("trails");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<QRgb>>("colours");

    QTest::newRow("yellow") << Trails{Persistence::Seconds15, Colours::Yellow} << QString()
                            << QStringList() << QList<QRgb>();
    QTest::newRow("by side") << Trails{Persistence::UntilCleared, Colours::BySide}
                             << "Echo blizej:" << QStringList{"Lewy", "Prawy", "oba jednakowo"}
                             << QList<QRgb>{Orange, SkyBlue, BluishGreen};
    QTest::newRow("by age, kept") << Trails{Persistence::UntilCleared, Colours::ByAge}
                                  << "Wiek echa:"
                                  << QStringList{"do 15 s", "do 1 min", "do 3 min", "starsze"}
                                  << QList<QRgb>{OkabeYellow, Orange, ReddishPurple, Blue};
    QTest::newRow("by age, 15 s") << Trails{Persistence::Seconds15, Colours::ByAge}
                                  << "Wiek echa:" << QStringList{"do 5 s", "do 10 s", "do 15 s"}
                                  << QList<QRgb>{OkabeYellow, Orange, ReddishPurple};
    QTest::newRow("by age, 3 min")
        << Trails{Persistence::Minutes3, Colours::ByAge}
        << "Wiek echa:" << QStringList{"do 1 min", "do 2 min", "do 3 min"}
        << QList<QRgb>{OkabeYellow, Orange, ReddishPurple};
}

// A small legend in the top left corner, for the colourings that need one:
// its swatches in the picture's colours, its texts white.
void tst_Trails::legend()
{
    QFETCH(Trails, trails);
    QFETCH(QString, title);
    QFETCH(QStringList, texts);
    QFETCH(QList<QRgb>, colours);

    QCOMPARE(trails.legendTitle(), title);
    QStringList shownTexts;
    QList<QRgb> shownColours;
    for (const Trails::LegendEntry &entry : trails.legend()) {
        shownTexts << entry.text;
        shownColours << entry.colour;
    }
    QCOMPARE(shownTexts, texts);
    QCOMPARE(shownColours, colours);

    rysowanie view;
    prepare(view, trails);
    const QImage image = rendered(view);
    QCOMPARE(blank(image, LegendCorner), colours.isEmpty());
    for (const QRgb colour : colours)
        QVERIFY(holds(image, LegendCorner, colour));
    if (!colours.isEmpty())
        QVERIFY(holds(image, LegendCorner, qRgb(255, 255, 255)));
    // Its place stays when the picture is zoomed and panned.
    view.setViewTransform(view.viewTransform().zoomedAbout(QPointF(600, 300), 4));
    QCOMPARE(rendered(view).copy(LegendCorner), image.copy(LegendCorner));
}

// The words the settings and sonarscan take, each for one choice.
void tst_Trails::names()
{
    QCOMPARE(Trails::persistenceNames(),
             (QStringList{"off", "15s", "30s", "1min", "3min", "cleared"}));
    QCOMPARE(Trails::coloursNames(), (QStringList{"yellow", "side", "age"}));
    for (const QString &name : Trails::persistenceNames())
        QCOMPARE(Trails::persistenceName(*Trails::persistenceNamed(name)), name);
    for (const QString &name : Trails::coloursNames())
        QCOMPARE(Trails::coloursName(*Trails::coloursNamed(name)), name);
    QVERIFY(!Trails::persistenceNamed("15"));
    QVERIFY(!Trails::coloursNamed("Yellow"));
}

QTEST_MAIN(tst_Trails)
#include "tst_trails.moc"
