// SPDX-License-Identifier: MIT
#include "cursorreadout.h"
#include "mainwindowimpl.h"
#include "recordingrow.h"
#include "replayplayer.h"
#include "replaytimeline.h"
#include "rysowanie.h"
#include "sonarscene.h"
#include "viewscale.h"

#include <QApplication>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// The readout under the cursor and the ruler, through the view's own mapping
// of pixels to millimetres.
class tst_Cursor : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds a table by its name: a slot with the suffix _data runs first, then its partner
    // once per row. Rename the two together, or QFETCH has no row to read.
    void ringUnderCursorReadsItsLabel_data();
    void ringUnderCursorReadsItsLabel();
    void echoUnderCursorNamesItsShot();
    void readoutFollowsShotsUnderStillCursor_data();
    void readoutFollowsShotsUnderStillCursor();
    void rulerMeasuresAndEscClearsIt();
    void bearings_data();
    void bearings();
};

namespace {

// Sends the event straight to the widget and returns once it is handled, so callers can check the
// readout on the next line. The real mouse pointer is not involved.
void move(QWidget *widget, const QPointF &at, Qt::MouseButtons buttons = Qt::NoButton,
          Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // A move is caused by no button, hence Qt::NoButton; the buttons held during a drag go in the
    // next argument.
    QMouseEvent event(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, buttons,
                      modifiers);
    QApplication::sendEvent(widget, &event);
}

void button(QWidget *widget, QEvent::Type type, const QPointF &at, Qt::MouseButton which,
            Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Qt reports the state after the event: a press already counts its own button as held, a
    // release no longer does.
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonPress ? Qt::MouseButtons(which) : Qt::MouseButtons();
    QMouseEvent event(type, at, widget->mapToGlobal(at), which, held, modifiers);
    QApplication::sendEvent(widget, &event);
}

// "97.3°, 1234 mm od osi (x ..." -> 1234.
double distanceIn(const QString &text)
{
    // Without a match the result is -1, far from the smallest label of 200 mm, so a readout that
    // lacks a distance does not pass for a ring.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("([0-9]+) mm od osi")).match(text);
    return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

} // namespace

void tst_Cursor::ringUnderCursorReadsItsLabel_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<int>("ring"); // 1 to 10: labelled 20 cm x ring

    QTest::newRow("the form's size") << QSize(831, 561) << 1.0 << 5;
    QTest::newRow("first ring") << QSize(831, 561) << 1.0 << 1;
    QTest::newRow("larger view") << QSize(1600, 1000) << 1.0 << 4;
    QTest::newRow("zoomed in 3x") << QSize(831, 561) << 3.0 << 2;
}

// The cursor on a ring, straight above the head, reads the ring's label to
// within the pixel it stands on.
void tst_Cursor::ringUnderCursorReadsItsLabel()
{
    QFETCH(QSize, size);
    QFETCH(double, zoom);
    QFETCH(int, ring);

    rysowanie view;
    view.resize(size);
    view.rysuj_siatke(2);
    view.setViewTransform(view.viewTransform().zoomedAbout(view.viewTransform().pole(), zoom));
    CursorReadout readout(&view);
    // Taken after the resize and the zoom, since it is a copy and would not follow them.
    const ViewTransform place = view.viewTransform();
    // Ring i is drawn with the diameter the grid gives, around the pole.
    const double radiusPixels = place.scale() * SonarScene::grid().at(ring) / 2;
    // Pixel y grows downwards, so ahead of the pole means subtracting. Rounding to a whole pixel
    // puts the cursor up to half a pixel off the ring.
    const QPointF onRing = place.pole() - QPointF(0, std::round(radiusPixels));
    move(&view, onRing);
    const double label = 200.0 * ring;
    // The scale is in pixels per view unit, so this is the millimetres one pixel spans: 4.25 mm at
    // scale 1. The check below allows that plus 0.5 mm, because the readout prints whole
    // millimetres; ring 5 must then read 1000 mm within 4.75 mm.
    const double pixelMm = MmPerViewUnit / place.scale();
    QVERIFY2(std::abs(distanceIn(readout.text()) - label) <= pixelMm + 0.5,
             qPrintable(readout.text()));
    QVERIFY2(readout.text().startsWith(QStringLiteral("90.0\u00b0")), qPrintable(readout.text()));
    QCOMPARE(place.mmToPixels(place.pixelsToMm(onRing)), onRing);
}

void tst_Cursor::echoUnderCursorNamesItsShot()
{
    MainWindowImpl window;
    rysowanie *view = window.widget;
    // The angle is set before the ranges because a shot is stored under the angle in force when
    // its point arrives.
    view->setAngle(90);
    view->setPoint(5000, 5000); // 425 mm ahead, its marker drawn at 96 units
    view->setAngle(30);
    view->setPoint(4000, 4100);
    view->noteLastShot(QStringLiteral("checksum mismatch"));
    CursorReadout *readout = window.cursorReadoutLabel();
    QVERIFY(window.statusbar->isAncestorOf(readout));
    const ViewTransform place = view->viewTransform();
    // The marker lies at 96 x 4.25 = 408 mm, short of the echo's own 425 mm, so the echo has to be
    // found by where it is drawn.
    move(view, place.mmToPixels(QPointF(0, 96 * MmPerViewUnit)));
    QVERIFY2(readout->text().contains(QStringLiteral("echo strzalu 1: 00:00.")),
             qPrintable(readout->text()));
    // The echo's text gives its stored position, 425 mm, and not the 408 mm under the cursor.
    // Equal ranges on both sides read "oba".
    QVERIFY(readout->text().contains(QStringLiteral(", oba, 5000/5000, x 0, y 425 mm")));
    // A few pixels off, still the echo; farther, only the point.
    move(view, place.mmToPixels(QPointF(0, 96 * MmPerViewUnit)) + QPointF(3, 3));
    // An offset of (3, 3) is about 4.2 pixels and must still catch the echo, while (8, 0) must
    // miss it. A new catch distance has to keep both true.
    QVERIFY(readout->text().contains(QStringLiteral("echo strzalu 1")));
    move(view, place.mmToPixels(QPointF(0, 96 * MmPerViewUnit)) + QPointF(8, 0));
    QVERIFY(!readout->text().contains(QStringLiteral("echo")));
    // The second shot's note, on the left of its beam.
    const StoredEcho &second = view->shots().echoes().at(1);
    // Index 1 is the shot the readout calls 2, as its numbers start from one. The marker's centre
    // comes from the drawing's own function, so the test needs no geometry for the 30 degree beam.
    move(view, place.mmToPixels(markerCentreMm(second)));
    QVERIFY2(readout->text().contains(QStringLiteral("echo strzalu 2")) &&
                 readout->text().contains(QStringLiteral("Lewy, 4000/4100")) &&
                 readout->text().endsWith(QStringLiteral("checksum mismatch")),
             qPrintable(readout->text()));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view, &leave);
    QVERIFY(readout->text().isEmpty());
}

void tst_Cursor::readoutFollowsShotsUnderStillCursor_data()
{
    // The value selects the branches of the test body that prepare and make the change. A new
    // value needs a branch there, or nothing happens between the two checks.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("before"); // the echo named under the cursor; empty: none
    QTest::addColumn<QString>("after");

    QTest::newRow("Wyczysc") << "clear"
                             << "echo strzalu 2:"
                             << "";
    QTest::newRow("recording opened") << "open"
                                      << ""
                                      << "echo strzalu 2:";
    QTest::newRow("replay a shot back") << "back"
                                        << "echo strzalu 2:"
                                        << "";
    QTest::newRow("replay a shot on") << "on"
                                      << ""
                                      << "echo strzalu 2:";
    QTest::newRow("live shot") << "live"
                               << ""
                               << "echo strzalu 1:";
    QTest::newRow("live shot's note") << "note"
                                      << "echo strzalu 1:"
                                      << "checksum mismatch";
    // Zoomed in on the echo, then "0": the cursor is over another point now.
    QTest::newRow("whole range again") << "0"
                                       << "echo strzalu 1:"
                                       << "";
}

// The cursor stays where it is while the shots under it change: the readout
// tells what lies there now, without waiting for the mouse to move.
void tst_Cursor::readoutFollowsShotsUnderStillCursor()
{
    QFETCH(QString, change);
    QFETCH(QString, before);
    QFETCH(QString, after);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A shot at 30 degrees, then one straight ahead, 425 mm off.
    const QString recording = dir.filePath(QStringLiteral("room.csv"));
    QFile file(recording);
    // The millimetre columns must fit the raw ranges, at 0.085 mm a step: 4000 gives 340 mm and
    // 5000 gives 425 mm.
    const QByteArray rows = QByteArray(RecordingHeader) +
                            "\n0,30,4000,4000,340.000,340.000,1,1,0,0,\n"
                            "21,90,5000,5000,425.000,425.000,1,1,0,0,\n";
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(rows) == rows.size());
    // Closing flushes the rows to disk before the window opens the recording by its path.
    file.close();

    MainWindowImpl window;
    rysowanie *view = window.widget;
    ReplayTimeline *timeline = window.replayPlayer()->timeline();
    CursorReadout *readout = window.cursorReadoutLabel();
    const QPointF echoMm(0, 96 * MmPerViewUnit);
    // The zoom is centred 100 mm short of the marker, at 308 mm. At 3x the marker's pixel is three
    // times as far from that centre, so at whole range the same pixel means 308 + 300 = 608 mm,
    // well off the echo. Zooming about the marker itself would leave it under the cursor.
    if (change == "0")
        view->setViewTransform(view->viewTransform().zoomedAbout(
            view->viewTransform().mmToPixels(echoMm - QPointF(0, 100)), 3));
    // Computed after any zoom and then kept as a pixel, because it is the cursor that stands
    // still, not the point under it.
    const QPointF ahead = view->viewTransform().mmToPixels(echoMm);
    // Reads the label afresh at each call. An empty name demands that no echo is mentioned at all;
    // the bearing has to be 90.0 either way.
    const auto names = [readout](const QString &echo) {
        const QString text = readout->text();
        return text.startsWith(QStringLiteral("90.0\u00b0")) &&
               (echo.isEmpty() ? !text.contains(QStringLiteral("echo")) : text.contains(echo));
    };
    if (change == "clear" || change == "back")
        QVERIFY(window.openRecording(recording));
    // Opening shows both shots, so seeking to 1 takes the one straight ahead away again before the
    // cursor arrives.
    if (change == "on") {
        QVERIFY(window.openRecording(recording));
        timeline->seek(1);
    }
    if (change == "note" || change == "0") {
        view->setAngle(90);
        view->setPoint(5000, 5000);
    }
    // The only mouse move in this test. Whatever the readout says after the change must come from
    // the change itself.
    move(view, ahead);
    QVERIFY2(names(before), qPrintable(readout->text()));

    if (change == "clear")
        window.actionWyczysc->trigger();
    if (change == "open")
        QVERIFY(window.openRecording(recording));
    if (change == "back")
        timeline->seek(1);
    if (change == "on")
        timeline->seek(2);
    if (change == "live") {
        view->setAngle(90);
        view->setPoint(5000, 5000);
    }
    if (change == "note")
        view->noteLastShot(QStringLiteral("checksum mismatch"));
    if (change == "0") {
        view->setFocus();
        QTest::keyClick(view, Qt::Key_0);
    }
    QVERIFY2(names(after), qPrintable(readout->text()));
    // The point is worked out from the view's present mapping, since after "0" the pixel no longer
    // stands for the marker's millimetres.
    QVERIFY(readout->text().startsWith(
        CursorReadout::pointText(view->viewTransform().pixelsToMm(ahead))));
}

void tst_Cursor::rulerMeasuresAndEscClearsIt()
{
    MainWindowImpl window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    rysowanie *view = window.widget;
    // This copy is made once the window is exposed and before the pan. It keeps the mapping under
    // which the ruler was laid, which the check of its end relies on.
    const ViewTransform place = view->viewTransform();
    const QPointF from = place.mmToPixels(QPointF(-300, 400));
    const QPointF to = place.mmToPixels(QPointF(300, 1200)); // 600 across, 800 ahead
    button(view, QEvent::MouseButtonPress, from, Qt::RightButton);
    move(view, to, Qt::RightButton);
    button(view, QEvent::MouseButtonRelease, to, Qt::RightButton);
    CursorReadout *readout = window.cursorReadoutLabel();
    // The length is the root of 600² + 800², 1000 mm, and the direction atan2(800, 600), 53.1
    // degrees, counted from the right as bearings are.
    QVERIFY2(readout->text().startsWith(QStringLiteral("Miarka: 1000 mm, kierunek 53.1\u00b0")),
             qPrintable(readout->text()));
    // A plain drag pans without moving the ruler's ends off their points.
    button(view, QEvent::MouseButtonPress, QPointF(100, 100), Qt::LeftButton);
    move(view, QPointF(150, 120), Qt::LeftButton);
    button(view, QEvent::MouseButtonRelease, QPointF(150, 120), Qt::LeftButton);
    QVERIFY(readout->text().startsWith(QStringLiteral("Miarka: 1000 mm")));
    // The end is held in millimetres, so it must equal the point found through the mapping from
    // before the pan.
    QCOMPARE(view->rulerEnds()->second, place.pixelsToMm(to));
    // Shift and the left button lay one too, from the right to the left.
    button(view, QEvent::MouseButtonPress, to, Qt::LeftButton, Qt::ShiftModifier);
    // After the pan these pixels stand for other points, but both are shifted alike, so the length
    // stays 1000 mm. Laid the other way, the direction turns by 180 to 233.1 degrees.
    move(view, from, Qt::LeftButton, Qt::ShiftModifier);
    button(view, QEvent::MouseButtonRelease, from, Qt::LeftButton, Qt::ShiftModifier);
    QVERIFY2(readout->text().startsWith(QStringLiteral("Miarka: 1000 mm, kierunek 233.1\u00b0")),
             qPrintable(readout->text()));
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Escape);
    QVERIFY(!view->rulerEnds());
    QVERIFY(!readout->text().contains(QStringLiteral("Miarka")));
}

// The rows fix the range as well as the zero. By atan2, behind left is -135 and becomes 225,
// straight behind is -90 and becomes 270, yet behind right stays -45. The jump thus lies just to
// the right of straight behind, away from the half circle ahead.
void tst_Cursor::bearings_data()
{
    QTest::addColumn<QPointF>("mm");
    QTest::addColumn<double>("bearing");

    QTest::newRow("ahead") << QPointF(0, 100) << 90.0;
    QTest::newRow("right") << QPointF(100, 0) << 0.0;
    QTest::newRow("left") << QPointF(-100, 0) << 180.0;
    QTest::newRow("behind, left") << QPointF(-100, -100) << 225.0;
    QTest::newRow("behind, right") << QPointF(100, -100) << -45.0;
    QTest::newRow("straight behind") << QPointF(0, -100) << 270.0;
}

void tst_Cursor::bearings()
{
    QFETCH(QPointF, mm);
    QFETCH(double, bearing);
    // QCOMPARE allows doubles a relative error only, so the bearing of 0 has to come out as
    // exactly zero.
    QCOMPARE(CursorReadout::bearing(mm), bearing);
}

QTEST_MAIN(tst_Cursor)
#include "tst_cursor.moc"
