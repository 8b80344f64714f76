// SPDX-License-Identifier: MIT
#include "guardzone.h"
#include "protocol.h"

#include <QtMath>
#include <QtTest>

#include <cmath>

// The guard zone's test of a point, the text it is given as, and the watch
// that turns shots into entries and exits.
class tst_GuardZone : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls a slot ending in _data first, then runs the slot of the same name once per
    // row, so the two names have to change together.
    void contains_data();
    void contains();
    void fromText_data();
    void fromText();
    void entriesAndRearming();
    void echoesOnTheEdges_data();
    void echoesOnTheEdges();
};

namespace {

// Stops the whole run through qFatal when the text does not parse. QVERIFY would not do here,
// because on failure it returns without a value.
GuardZone zone(const char *text)
{
    const std::optional<GuardZone> parsed = GuardZone::fromText(QString::fromLatin1(text));
    if (!parsed)
        qFatal("not a zone: %s", text);
    return *parsed;
}

// A point at a bearing on the servo's scale and a distance from the axis.
QPointF at(double bearing, double mm)
{
    // Bearing 0 points along positive x and bearings grow towards positive y: at(60, 600) is about
    // (300, 519.6). Points made here carry rounding errors from the sine and cosine.
    const double a = qDegreesToRadians(bearing);
    return QPointF(mm * std::cos(a), mm * std::sin(a));
}

} // namespace

void tst_GuardZone::contains_data()
{
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<bool>("inside");

    // The text gives two bearings and then the near and far range: 60 to 120 degrees, 400 to 800
    // mm. Both limits of each pair belong to the zone.
    const QString front = QStringLiteral("60:120:400:800");
    QTest::newRow("ahead, within") << front << QPointF(0, 600) << true;
    QTest::newRow("on the near range") << front << QPointF(0, 400) << true;
    QTest::newRow("just nearer") << front << QPointF(0, 399.99) << false;
    QTest::newRow("on the far range") << front << QPointF(0, 800) << true;
    QTest::newRow("just farther") << front << QPointF(0, 800.01) << false;
    // The point comes out of cos and sin, so it may miss 60 degrees by a rounding error and must
    // still count as on the edge. The next row caps that slack below 0.01 degree.
    QTest::newRow("on the first bearing") << front << at(60, 600) << true;
    QTest::newRow("just right of it") << front << at(59.99, 600) << false;
    QTest::newRow("on the last bearing") << front << at(120, 600) << true;
    QTest::newRow("just left of it") << front << at(120.01, 600) << false;
    QTest::newRow("the corner") << front << at(120, 800) << true;
    // The distance of 600 fits the ranges, so only the bearing, 270 or -90, can keep this point
    // out.
    QTest::newRow("behind the head") << front << QPointF(0, -600) << false;
    // Given the other way round it is the same sector, not the 300 degrees
    // around it.
    const QString reversed = QStringLiteral("120:60:400:800");
    QTest::newRow("reversed, ahead") << reversed << QPointF(0, 600) << true;
    QTest::newRow("reversed, on its edge") << reversed << at(60, 400) << true;
    QTest::newRow("reversed, to the right") << reversed << at(10, 600) << false;
    QTest::newRow("reversed, behind") << reversed << QPointF(0, -600) << false;
    // Across the right-hand axis, with a negative bearing or one past 360.
    for (const char *across : {"-20:20:0:500", "340:380:0:500"}) {
        // Both texts name one sector, since 340 - 360 = -20 and 380 - 360 = 20. A bearing
        // therefore has to match whichever turn it is written in: -15 lies in 340:380 as 345.
        const QString text = QString::fromLatin1(across);
        QTest::addRow("%s, right", across) << text << QPointF(300, 0) << true;
        QTest::addRow("%s, below the axis", across) << text << at(-15, 300) << true;
        QTest::addRow("%s, on -20", across) << text << at(-20, 300) << true;
        QTest::addRow("%s, past -20", across) << text << at(-21, 300) << false;
        QTest::addRow("%s, ahead", across) << text << QPointF(0, 300) << false;
        QTest::addRow("%s, left", across) << text << QPointF(-300, 0) << false;
    }
    // From -90 to 270 is exactly 360 degrees, so no bearing is left out and the range alone
    // decides: 150 lies within 100 to 200, while 50 in the next row does not.
    QTest::newRow("a whole turn") << QStringLiteral("-90:270:100:200") << at(200, 150) << true;
    QTest::newRow("a whole turn, too near")
        << QStringLiteral("-90:270:100:200") << at(200, 50) << false;
    QTest::newRow("from the head") << QStringLiteral("80:100:0:50") << QPointF(0, 1) << true;
}

void tst_GuardZone::contains()
{
    QFETCH(QString, zone);
    QFETCH(QPointF, point);
    QFETCH(bool, inside);
    // The parsed zone is used without a check, so the rows of contains_data may hold only texts
    // that parse; refused texts belong in fromText_data.
    QCOMPARE(GuardZone::fromText(zone)->contains(point), inside);
}

void tst_GuardZone::fromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    // The text the zone gives back, which need not equal the input: spaces go, while decimals and
    // the order of the bearings stay. Refused texts leave it empty, and it is not read for them.
    QTest::addColumn<QString>("written");

    QTest::newRow("whole numbers") << "60:120:400:800" << true << "60:120:400:800";
    QTest::newRow("decimals, spaces") << " 60.5 : 120:400.25:800 " << true << "60.5:120:400.25:800";
    QTest::newRow("reversed bearings") << "120:60:0:800" << true << "120:60:0:800";
    QTest::newRow("negative bearing") << "-20:20:0:500" << true << "-20:20:0:500";
    QTest::newRow("a whole turn") << "0:360:0:500" << true << "0:360:0:500";
    QTest::newRow("equal bearings") << "60:60:400:800" << false << "";
    QTest::newRow("more than a turn") << "-200:200:0:500" << false << "";
    // What is too much here is the span of 361 degrees. A bearing above 360 is not refused for
    // that alone, as 340:380 parses in contains_data.
    QTest::newRow("bearing past 360") << "0:361:0:500" << false << "";
    QTest::newRow("near beyond far") << "60:120:800:400" << false << "";
    QTest::newRow("near equal to far") << "60:120:400:400" << false << "";
    QTest::newRow("negative range") << "60:120:-1:400" << false << "";
    QTest::newRow("too far") << "60:120:0:1000001" << false << "";
    QTest::newRow("three parts") << "60:120:400" << false << "";
    QTest::newRow("five parts") << "60:120:400:800:1" << false << "";
    QTest::newRow("decimal comma") << "60,5:120:400:800" << false << "";
    QTest::newRow("not numbers") << "a:b:c:d" << false << "";
    // An empty part still counts as a part and makes the text invalid; it must not be skipped or
    // read as zero.
    QTest::newRow("empty part") << "60::400:800" << false << "";
    QTest::newRow("infinite") << "60:120:0:inf" << false << "";
    QTest::newRow("empty") << "" << false << "";
}

void tst_GuardZone::fromText()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, written);
    const std::optional<GuardZone> parsed = GuardZone::fromText(text);
    QCOMPARE(parsed.has_value(), valid);
    if (!valid)
        return;
    QCOMPARE(parsed->text(), written);
    // Writing a zone and reading it again must give an equal zone, so a text that was stored loses
    // nothing.
    QCOMPARE(GuardZone::fromText(parsed->text()), parsed);
}

// Shots at 90 degrees: 5000/5000 counts put an echo 425 mm ahead, 8000/8000
// one 680 mm ahead.
void tst_GuardZone::entriesAndRearming()
{
    // The zone holds the echo at 425 mm and leaves out the one at 680 mm, so the counts alone
    // choose between inside and outside.
    ZoneWatch watch(zone("80:100:300:500"));
    // Its counts would put an echo at 680 mm, outside the zone. If the watch took this row it
    // would report Cleared, so None with the zone still occupied shows that the row was passed
    // over.
    RecordingRow unacknowledged = RecordingRow::measurement(0, 90, 8000, 8000, true);
    unacknowledged.markServoNotAcknowledged();
    const struct
    {
        // One watch takes the rows in order and carries its state along, so moving, adding or
        // removing a row can change what later ones must expect.
        const char *what;
        RecordingRow row;
        ZoneWatch::Change change;
        bool inside;
    } shots[] = {
        {"outside", RecordingRow::measurement(0, 90, 8000, 8000, true), ZoneWatch::Change::None,
         false},
        {"enters", RecordingRow::measurement(0, 90, 5000, 5000, true), ZoneWatch::Change::Entered,
         true},
        {"still inside", RecordingRow::measurement(0, 90, 5000, 5010, true),
         ZoneWatch::Change::None, true},
        {"no reply tells nothing", RecordingRow::noReply(0, 90, true), ZoneWatch::Change::None,
         true},
        {"unacknowledged tells nothing", unacknowledged, ZoneWatch::Change::None, true},
        {"back inside, no second alarm", RecordingRow::measurement(0, 90, 5000, 5000, true),
         ZoneWatch::Change::None, true},
        {"no echo clears", RecordingRow::measurement(0, 90, RAW_OUT_OF_RANGE, 5000, true),
         ZoneWatch::Change::Cleared, false},
        {"enters again", RecordingRow::measurement(0, 90, 5000, 5000, true),
         ZoneWatch::Change::Entered, true},
        {"an echo outside clears", RecordingRow::measurement(0, 90, 8000, 8000, true),
         ZoneWatch::Change::Cleared, false},
        {"enters a third time", RecordingRow::measurement(0, 90, 5000, 5000, true),
         ZoneWatch::Change::Entered, true},
        // The view drops a pair that differs by 500 while the test is on.
        {"a dropped pair clears", RecordingRow::measurement(0, 90, 5000, 5600, true),
         ZoneWatch::Change::Cleared, false},
        {"the same pair without the test", RecordingRow::measurement(0, 90, 5000, 5600, false),
         ZoneWatch::Change::None, false},
    };
    for (const auto &shot : shots) {
        // The shot has to be taken before inside() is asked, since that answers for the state
        // after it. The empty braces stand for a default calibration.
        QVERIFY2(watch.take(shot.row, {}) == shot.change, shot.what);
        QVERIFY2(watch.inside() == shot.inside, shot.what);
    }
    // Only the changes from outside to inside count: the three rows marked Entered. The shot back
    // inside after two rows that tell nothing adds none.
    QCOMPARE(watch.entries(), 3);
    QVERIFY(watch.lastEcho());
    // Equal counts give Both, as echoesOnTheEdges checks, so Left must come from unequal ones,
    // here 5000 and 5600.
    QCOMPARE(watch.lastEcho()->side, EchoSide::Left);
}

// Echoes the view places from raw ranges, exactly on an edge of the zone:
// on the beam (left = right) at 425 mm, at a servo angle of 90 and of 30.
void tst_GuardZone::echoesOnTheEdges_data()
{
    QTest::addColumn<QString>("zone");
    QTest::addColumn<int>("angle");
    QTest::addColumn<int>("offset");
    QTest::addColumn<bool>("inside");

    // The echo lies at bearing 90 and 425 mm, on two limits at once, so both must be inclusive for
    // the row to pass.
    QTest::newRow("on the first bearing and the near range") << "90:120:425:500" << 90 << 0 << true;
    QTest::newRow("on the last bearing and the far range") << "60:90:300:425" << 90 << 0 << true;
    // At 30 degrees the echo is near (368.06, 212.5), so neither coordinate is a round number, and
    // rounding must not push it off the edge.
    QTest::newRow("on a bearing off the axes") << "30:60:425:500" << 30 << 0 << true;
    QTest::newRow("on the other one") << "0:30:300:425" << 30 << 0 << true;
    QTest::newRow("a range short") << "0:30:300:424.9" << 30 << 0 << false;
    QTest::newRow("a degree short") << "31:60:300:500" << 30 << 0 << false;
    // Bearings on the servo's scale turn with the mounting.
    QTest::newRow("servo offset 25") << "115:140:300:500" << 90 << 25 << true;
    // With the offset the shot at 90 lies at bearing 115: on the first edge of 115:140 above, but
    // 15 degrees past the end of this zone.
    QTest::newRow("servo offset 25, unturned zone") << "80:100:300:500" << 90 << 25 << false;
}

void tst_GuardZone::echoesOnTheEdges()
{
    QFETCH(QString, zone);
    QFETCH(int, angle);
    QFETCH(int, offset);
    QFETCH(bool, inside);
    Calibration calibration;
    calibration.servoOffset = offset;
    // Every row gets a fresh watch with nothing inside yet, so an echo outside the zone gives None
    // and not Cleared.
    ZoneWatch watch(*GuardZone::fromText(zone));
    const ZoneWatch::Change change =
        watch.take(RecordingRow::measurement(0, angle, 5000, 5000, true), calibration);
    QCOMPARE(change, inside ? ZoneWatch::Change::Entered : ZoneWatch::Change::None);
    // Checked for the rows outside the zone too: the watch keeps the last echo even when it
    // changes nothing.
    QCOMPARE(watch.lastEcho()->side, EchoSide::Both);
}

// No application object is created, so tests added here cannot rely on widgets or a running event
// loop.
QTEST_APPLESS_MAIN(tst_GuardZone)
#include "tst_guardzone.moc"
