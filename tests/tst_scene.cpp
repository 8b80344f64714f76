// SPDX-License-Identifier: MIT
#include "protocol.h"
#include "rysowanie.h"
#include "scene.h"

#include <QTest>
#include <QtMath>

#include <cmath>

// Expected ranges were worked out by hand: the reflector is the scene's nearest
// point to the servo axis within 15 degrees of the beam, and each sensor, 25.075
// mm either side of the axis across the beam, reads its own distance to it.
class tst_Scene : public QObject
{
    Q_OBJECT

private slots:
    void ranges_data();
    void ranges();
    void mirroredRoomSwapsSensors();
    void viewPlacesPostEchoesOnItsSurface();
    void viewDrawsDefaultRoomAtEveryAngle();
    void parse_data();
    void parse();
    void defaultRoomMatchesExampleFile();
    void loadReportsMissingFile();
};

static Scene sceneOf(const QString &text)
{
    Scene scene;
    QString error;
    if (!scene.parse(text, QStringLiteral("test"), &error))
        qFatal("bad test scene: %s", qPrintable(error));
    return scene;
}

// The view keeps an echo at x across the beam (to the right) and y along it
// as its marker's corner (x - 2, 2 - y), in view units of 50 counts; this
// turns it back into scene millimetres.
static QPointF echoInScene(const QPoint &corner, int angle)
{
    const qreal unit = 50 * Scene::MillimetresPerCount;
    const qreal a = qDegreesToRadians(qreal(angle));
    const QPointF beam(std::cos(a), std::sin(a));
    const QPointF rightwards(beam.y(), -beam.x());
    return ((corner.x() + 2) * rightwards + (2 - corner.y()) * beam) * unit;
}

void tst_Scene::ranges_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<int>("angle");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");

    const int none = RAW_OUT_OF_RANGE;
    const QString ahead = QStringLiteral("wall -2000 %1 2000 %1");
    // Its foot of the perpendicular is (192.3, 961.5), 11.3 degrees right of
    // straight ahead.
    const QString tilted = QStringLiteral("wall -1000 1200 1000 800");
    const QString post = QStringLiteral("post 0 800 50");

    QTest::newRow("nothing") << QString() << 90 << none << none;
    // sqrt(1000^2 + 25.075^2) mm for both.
    QTest::newRow("wall ahead") << ahead.arg(1000) << 90 << 11768 << 11768;
    QTest::newRow("wall just in range") << ahead.arg(1699) << 90 << 19990 << 19990;
    // The reflector is in range, but from either sensor it lies beyond.
    QTest::newRow("sensors just beyond range") << ahead.arg(1699.9) << 90 << none << none;
    QTest::newRow("wall at the limit") << ahead.arg(1700) << 90 << none << none;
    // The limit is taken from the servo axis: this post's nearest point lies
    // 1700.45 mm from it, 10 degrees off the beam, and 1696.3 mm from the
    // sensor on that side, which hears nothing all the same.
    QTest::newRow("past the limit from the axis only, on the right")
        << QStringLiteral("post 297.03 1684.46 10") << 90 << none << none;
    QTest::newRow("past the limit from the axis only, on the left")
        << QStringLiteral("post -297.03 1684.46 10") << 90 << none << none;
    QTest::newRow("wall behind") << ahead.arg(-500) << 90 << none << none;
    QTest::newRow("foot within the cone") << tilted << 90 << 11598 << 11482;
    // Beyond the cone the foot gives way to the edge nearest to it: 75 and
    // 105 degrees, left and right of the beam.
    QTest::newRow("foot left of the cone") << tilted << 60 << 11487 << 11640;
    QTest::newRow("foot right of the cone") << tilted << 120 << 12949 << 12796;
    // Looking right along the wall, only the cone's left edge reaches it.
    QTest::newRow("along a wall") << ahead.arg(300) << 0 << 13563 << 13716;
    QTest::newRow("post ahead") << post << 90 << 8828 << 8828;
    // The post's nearest point (0, 750) lies 12 degrees left of the beam.
    QTest::newRow("post off the beam") << post << 78 << 8767 << 8890;
    // Only the cone's left edge grazes the post: both hear that point.
    QTest::newRow("post at the cone's edge") << post << 73 << 8846 << 8999;
    QTest::newRow("post outside the cone") << post << 65 << none << none;
    // On the line of the cone's right edge, but behind the head.
    QTest::newRow("post behind") << QStringLiteral("post -207 -773 50") << 90 << none << none;
    QTest::newRow("sensor inside a post")
        << ahead.arg(1000) + QStringLiteral("\npost 25 0 10") << 90 << 11768 << 0;
    QTest::newRow("nearest of several")
        << ahead.arg(1000) + QStringLiteral("\npost 0 800 50\nbox 0 500 300 100") << 90 << 5302
        << 5302;
    // Sides too short for a double to hold their length: the box is a point.
    QTest::newRow("box of no size")
        << QStringLiteral("box 0 500 1e-300 1e-300") << 90 << 5890 << 5890;
    QTest::newRow("box of no size off the beam")
        << QStringLiteral("box 0 500 1e-300 1e-300") << 60 << none << none;
    // Reaching 1 km, but never into the cone.
    QTest::newRow("long wall beside the cone")
        << QStringLiteral("wall 100 0 1000000 999900") << 90 << none << none;
    QTest::newRow("walls at 1 km") << QStringLiteral("wall -1000000 1000000 1000000 1000000\n"
                                                     "wall -1000000 -1000000 -1000000 1000000")
                                   << 90 << none << none;
}

void tst_Scene::ranges()
{
    QFETCH(QString, scene);
    QFETCH(int, angle);
    QFETCH(int, left);
    QFETCH(int, right);

    QCOMPARE(sceneOf(scene).ranges(angle), std::pair(left, right));
}

// A room mirrored left to right, seen at the mirrored angle, must give the
// same ranges with the sensors swapped; any mix-up of sides or signs shows.
void tst_Scene::mirroredRoomSwapsSensors()
{
    const Scene room = Scene::defaultRoom();
    Scene mirrored;
    for (const QLineF &wall : room.walls())
        mirrored.addWall({-wall.x1(), wall.y1()}, {-wall.x2(), wall.y2()});
    for (const Scene::Post &post : room.posts())
        mirrored.addPost({-post.centre.x(), post.centre.y()}, post.radius);

    for (int angle = 0; angle <= 180; ++angle) {
        const auto [left, right] = room.ranges(angle);
        QCOMPARE(mirrored.ranges(180 - angle), std::pair(right, left));
    }
}

// The view triangulates each pair as if both sensors heard one point; fed a
// sweep past a post, every echo must land on the post's near surface. Ranges
// in whole view units shift a point across the beam by up to about 5 units at
// this distance, hence the tolerance.
void tst_Scene::viewPlacesPostEchoesOnItsSurface()
{
    const QPointF centre(0, 250);
    const qreal radius = 60;
    Scene scene;
    scene.addPost(centre, radius);
    const qreal reach = Scene::ConeHalfAngle + qRadiansToDegrees(std::asin(radius / centre.y()));
    const qreal unit = 50 * Scene::MillimetresPerCount;

    rysowanie view;
    QVERIFY(view.currentDifferenceLimit() != 0);
    for (int angle = 0; angle <= 180; ++angle) {
        const auto [left, right] = scene.ranges(angle);
        const bool seen = qAbs(angle - 90) <= reach;
        QCOMPARE(left != RAW_OUT_OF_RANGE, seen);
        QCOMPARE(right != RAW_OUT_OF_RANGE, seen);
        if (!seen)
            continue;

        const qsizetype before = view.storedPoints().size();
        view.setAngle(angle);
        view.setPoint(left, right);
        QVERIFY2(view.storedPoints().size() == before + 1,
                 qPrintable(QStringLiteral("dropped at %1").arg(angle)));
        const QPointF echo = echoInScene(view.storedPoints().last(), angle);
        const qreal off = (QLineF(centre, echo).length() - radius) / unit;
        QVERIFY2(qAbs(off) <= 6,
                 qPrintable(QStringLiteral("%1 units off at %2").arg(off).arg(angle)));
    }
}

// The demo sweep must draw something at every angle, none of it dropped by
// the view's left/right difference test.
void tst_Scene::viewDrawsDefaultRoomAtEveryAngle()
{
    const Scene room = Scene::defaultRoom();
    rysowanie view;
    for (int angle = 0; angle <= 180; ++angle) {
        const auto [left, right] = room.ranges(angle);
        QVERIFY2(left < RAW_OUT_OF_RANGE && right < RAW_OUT_OF_RANGE,
                 qPrintable(QStringLiteral("no echo at %1").arg(angle)));
        view.setAngle(angle);
        view.setPoint(left, right);
        QVERIFY2(view.storedPoints().size() == angle + 1,
                 qPrintable(QStringLiteral("dropped at %1").arg(angle)));
    }
}

void tst_Scene::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Scene>("added");
    QTest::addColumn<QString>("error");

    Scene wall;
    wall.addWall({0, 1000}, {500, 1000});
    Scene post;
    post.addPost({-350, 600}, 80);
    Scene box;
    box.addBox({0, 500}, 300, 200);
    Scene turnedBox;
    turnedBox.addBox({0, 500}, 300, 200, 30);
    Scene numbers;
    numbers.addWall({-1.5, 200}, {3.25, -4});
    Scene both = wall;
    both.addPost({-350, 600}, 80);

    const QString wrongCount = QStringLiteral("f:1: %1 takes %2 (got %3)");

    QTest::newRow("wall") << "wall 0 1000 500 1000" << wall << QString();
    QTest::newRow("post") << "post -350 600 80" << post << QString();
    QTest::newRow("box") << "box 0 500 300 200" << box << QString();
    QTest::newRow("turned box") << "box 0 500 300 200 30" << turnedBox << QString();
    QTest::newRow("number forms") << "wall -1.5 +2e2 3.25 -4" << numbers << QString();
    QTest::newRow("comments, blanks, tabs, CRLF")
        << "# a room\r\n\r\n\twall  0 1000\t500 1000 # ahead\r\n   # done\r\n"
        << wall << QString();
    QTest::newRow("two shapes") << "wall 0 1000 500 1000\npost -350 600 80" << both << QString();
    QTest::newRow("nothing") << "" << Scene() << QString();

    QTest::newRow("unknown shape")
        << "wal 0 0 1 1" << Scene() << "f:1: unknown shape \"wal\"; expected wall, post or box";
    QTest::newRow("shapes are lower case")
        << "Post 0 0 1" << Scene() << "f:1: unknown shape \"Post\"; expected wall, post or box";
    QTest::newRow("wall too short")
        << "wall 0 0 1" << Scene() << wrongCount.arg("wall", "4 numbers: X1 Y1 X2 Y2", "3");
    QTest::newRow("post too long")
        << "post 0 0 1 2" << Scene() << wrongCount.arg("post", "3 numbers: X Y RADIUS", "4");
    QTest::newRow("box too short")
        << "box 0 0 1" << Scene()
        << wrongCount.arg("box", "4 or 5 numbers: CX CY WIDTH HEIGHT [ANGLE]", "3");
    QTest::newRow("box too long") << "box 0 0 1 1 0 0" << Scene()
                                  << wrongCount.arg(
                                         "box", "4 or 5 numbers: CX CY WIDTH HEIGHT [ANGLE]", "6");
    QTest::newRow("word for a number")
        << "post 0 0 ten" << Scene() << "f:1: \"ten\" is not a number";
    QTest::newRow("decimal comma") << "post 0 2,5 1" << Scene() << "f:1: \"2,5\" is not a number";
    QTest::newRow("not finite") << "post inf 0 1" << Scene() << "f:1: \"inf\" is not a number";
    QTest::newRow("zero radius") << "post 0 0 0" << Scene() << "f:1: post radius must be positive";
    QTest::newRow("flat box") << "box 0 0 100 -1" << Scene()
                              << "f:1: box width and height must be positive";
    QTest::newRow("wall of no length")
        << "wall 5 5 5 5" << Scene() << "f:1: wall has both ends at the same point";

    // Lengths within 1 km either way; an angle is only finite.
    Scene atBound;
    atBound.addPost({-1e6, 1e6}, 1e6);
    Scene anyAngle;
    anyAngle.addBox({0, 500}, 300, 200, 1e155);
    const QString beyond = QStringLiteral("f:1: \"%1\" is beyond 1 km (1000000 mm)");
    QTest::newRow("lengths at 1 km") << "post -1e6 1000000 1000000.0" << atBound << QString();
    QTest::newRow("box turned any angle") << "box 0 500 300 200 1e155" << anyAngle << QString();
    QTest::newRow("coordinate 1e155") << "wall 0 0 1e155 0" << Scene() << beyond.arg("1e155");
    QTest::newRow("coordinate 1e100") << "wall 0 1e100 1 1" << Scene() << beyond.arg("1e100");
    QTest::newRow("just past 1 km") << "post 0 -1000000.5 1" << Scene() << beyond.arg("-1000000.5");
    QTest::newRow("radius past 1 km") << "post 0 0 2e6" << Scene() << beyond.arg("2e6");
    QTest::newRow("box size past 1 km") << "box 0 0 1 1e7 0" << Scene() << beyond.arg("1e7");
    QTest::newRow("nan") << "wall 0 0 nan 1" << Scene() << "f:1: \"nan\" is not a number";
    QTest::newRow("minus inf") << "box -inf 0 1 1" << Scene() << "f:1: \"-inf\" is not a number";
    QTest::newRow("too large for a double")
        << "post 0 1e400 1" << Scene() << "f:1: \"1e400\" is not a number";

    // A bad word is quoted only so far, and never cut inside a character.
    const QString longWord = QString(39, 'x') + QStringLiteral("\U0001F600") + QString(100, 'x');
    QTest::newRow("long word for a number")
        << "post 0 0 " + QString(100, '9') + "x" << Scene()
        << "f:1: \"" + QString(40, '9') + "\"... is not a number";
    QTest::newRow("long shape name cut before a surrogate pair")
        << longWord + " 0" << Scene()
        << "f:1: unknown shape \"" + QString(39, 'x') + "\"...; expected wall, post or box";
    QTest::newRow("good lines before a bad one add nothing")
        << "# room\n\nwall 0 1000 500 1000\npost 0 0" << Scene()
        << wrongCount.arg("post", "3 numbers: X Y RADIUS", "2").replace("f:1:", "f:4:");
}

// Starts from a scene that already holds a shape: a good text adds to it, a
// bad one leaves it as it was.
void tst_Scene::parse()
{
    QFETCH(QString, text);
    QFETCH(Scene, added);
    QFETCH(QString, error);

    Scene expected;
    expected.addPost({9, 9}, 1);
    for (const QLineF &wall : added.walls())
        expected.addWall(wall.p1(), wall.p2());
    for (const Scene::Post &post : added.posts())
        expected.addPost(post.centre, post.radius);
    Scene scene;
    scene.addPost({9, 9}, 1);
    const Scene before = scene;

    QString message;
    QCOMPARE(scene.parse(text, QStringLiteral("f"), &message), error.isEmpty());
    QCOMPARE(message, error);
    QCOMPARE(scene, error.isEmpty() ? expected : before);
}

void tst_Scene::defaultRoomMatchesExampleFile()
{
    Scene scene;
    QString error;
    QVERIFY2(scene.load(QStringLiteral(SCENES_DIR "/room.txt"), &error), qPrintable(error));
    QCOMPARE(scene, Scene::defaultRoom());
}

void tst_Scene::loadReportsMissingFile()
{
    Scene scene;
    QString error;
    const QString name = QStringLiteral(SCENES_DIR "/no such room.txt");
    QVERIFY(!scene.load(name, &error));
    QCOMPARE(error, name + QStringLiteral(": No such file or directory"));
}

QTEST_MAIN(tst_Scene)
#include "tst_scene.moc"
