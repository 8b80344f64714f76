// SPDX-License-Identifier: MIT
#include "boardemulator.h"
#include "guardzoneactions.h"
#include "linkrig.h"
#include "protocol.h"
#include "windowsettings.h"
#include "zonedialog.h"

#include <QApplication>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtMath>

#include <cmath>

// The guard zone as the window and sonarscan watch it, live and over a recording.
class tst_Zone : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots in the order they are declared, each building its own board,
    // window or view, so none depends on what another left behind.
    void windowAlarmsOncePerEntry();
    void drawnWhereTheViewPutsIt();
    void noZoneLeavesThePicture();
    void dialogRefusesAZoneWithoutRoom();
    void rememberedWithTheSettings();
    // Qt Test pairs this with the slot of the same name without "_data" and runs that slot once
    // for each row, so renaming one without the other loses the rows.
    void sonarscanTellsEntriesAndExits_data();
    void sonarscanTellsEntriesAndExits();
    void sonarscanZoneOutranksLostReplies();
    void sonarscanRefusesBadZone_data();
    void sonarscanRefusesBadZone();
};

namespace {

struct Run
{
    // Stays -1 when the process crashed or had to be killed, so it can't be mistaken for the
    // statuses compared here: 0, 2 and 5.
    int code = -1;
    QStringList lines; // standard error's lines of sonarscan's own
};

// Blocks the calling thread for up to a minute without running its event loop, so whatever
// sonarscan talks to meanwhile has to answer without that loop.
Run scan(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(SONARSCAN), arguments);
    Run run;
    if (!process.waitForFinished(60000))
        process.kill();
    // After a kill this waits for the process to be gone, so that its exit status and remaining
    // output can be read; after a normal end it returns at once.
    process.waitForFinished();
    if (process.exitStatus() == QProcess::NormalExit)
        run.code = process.exitCode();
    // Keeps just the lines that begin with the program's own prefix, so other output on standard
    // error, such as a library's warnings, can't upset the comparisons.
    run.lines = QString::fromUtf8(process.readAllStandardError())
                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                    .filter(QRegularExpression(QStringLiteral("^sonarscan: ")));
    return run;
}

// Between 85 and 95 degrees both sensors hear an echo 5000 counts away, 425
// mm ahead of the axis on the beam; elsewhere one 8000 counts, 680 mm, away.
void watchedRoom(BoardEmulator &board)
{
    // Both limits belong to the near echo: 85 and 95 give 5000 counts, 84 and 96 give 8000. The
    // expected messages spell out 425 mm, so a change to 5000 has to be made there too.
    board.setRangeModel([](int angle) {
        return angle >= 85 && angle <= 95 ? std::pair(5000, 5000) : std::pair(8000, 8000);
    });
}

// The bearing comes as finished text, such as "95.0", so the caller fixes its one decimal and no
// number formatting here can hide a difference.
QString alarm(int shot, const char *bearing)
{
    return QStringLiteral("sonarscan: Alarm: echo w strefie ochronnej w strzale %1: oba, "
                          "kierunek %2\u00b0, 425 mm od osi")
        .arg(shot)
        .arg(QLatin1String(bearing));
}

// The shot is the first one whose echo is outside the zone again, not the last one inside it.
QString clear(int shot)
{
    return QStringLiteral("sonarscan: Strefa ochronna znow pusta w strzale %1").arg(shot);
}

// Fills in the dialog the next "Strefa ochronna..." opens and presses OK.
void answerZoneDialog(double from, double to, double nearMm, double farMm)
{
    // The dialog's modal loop holds up whoever opens it, so the answer is queued beforehand and
    // runs inside that loop. It therefore has to be called before the action is triggered, and it
    // copies the values because its parameters are gone by then.
    QTimer::singleShot(0, [=] {
        auto *dialog = qobject_cast<ZoneDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialog->ui.watched->setChecked(true);
        dialog->ui.fromBearing->setValue(from);
        dialog->ui.toBearing->setValue(to);
        dialog->ui.nearRange->setValue(nearMm);
        dialog->ui.farRange->setValue(farMm);
        dialog->ui.buttons->button(QDialogButtonBox::Ok)->click();
    });
}

QStringList alarms(const MainWindowImpl &window)
{
    return rig::logLines(window).filter(QRegularExpression(QStringLiteral("^Alarm: ")));
}

// Takes the point in millimetres and goes through the view's current transform, so the same point
// can be checked again after a zoom. Grabbing renders the widget even if it was never shown.
QColor pixelAt(rysowanie &view, const QPointF &mm)
{
    return view.grab().toImage().pixelColor(view.viewTransform().mmToPixels(mm).toPoint());
}

// A point at a bearing on the servo's scale and a distance from the axis.
QPointF at(double bearing, double mm)
{
    const double a = qDegreesToRadians(bearing);
    return QPointF(mm * std::cos(a), mm * std::sin(a));
}

} // namespace

// "Jeden" at the dial's angle: in, in again, out, in at the zone's edge.
void tst_Zone::windowAlarmsOncePerEntry()
{
    BoardEmulator board;
    watchedRoom(board);
    QVERIFY(board.start());
    MainWindowImpl window;
    answerZoneDialog(85, 95, 425, 500);
    window.actionStrefaOchronna->trigger();
    QVERIFY(window.widget->guardZone());
    QCOMPARE(rig::logLines(window).last(),
             QStringLiteral("Strefa ochronna: kierunki 85\u00b0 do 95\u00b0, od 425 do 500 mm od "
                            "osi"));
    rig::choose(window, board);
    // True once the view has the shot.
    const auto shoot = [&window](int angle) {
        // Counted before the click, so that the wait ends on this shot's arrival and not on an
        // earlier one's.
        const qsizetype before = window.widget->shots().shots().size();
        window.dial_kat->setValue(angle);
        window.pomiar_jeden->click();
        return QTest::qWaitFor([&] { return window.widget->shots().shots().size() == before + 1; });
    };
    const QString ahead =
        QStringLiteral("Alarm: echo w strefie ochronnej: oba, kierunek 90.0\u00b0, 425 mm od osi");

    // The echo at 425 mm lies exactly on the zone's near range, which counts as inside.
    QVERIFY(shoot(90));
    QCOMPARE(alarms(window), QStringList{ahead});
    QVERIFY(window.widget->isGuardZoneFlashing());
    QVERIFY(window.widget->isGuardZoneLit());
    // Has to be read while the flash is still lit, before the wait below. The point is inside the
    // zone, but 2 degrees off the shot's bearing and 45 mm beyond its echo.
    const QColor lit = pixelAt(*window.widget, at(88, 470));
    QTRY_VERIFY(!window.widget->isGuardZoneFlashing());
    QVERIFY(!window.widget->isGuardZoneLit());
    const QColor dark = pixelAt(*window.widget, at(88, 470));
    // The colour changes when the flash ends, yet it isn't black: the zone itself stays drawn.
    QVERIFY2(lit != dark && dark != Qt::black, qPrintable(lit.name() + " " + dark.name()));

    // Both echoes are still inside, so neither adds an alarm nor restarts the flash. It takes the
    // clear shot at 100 degrees to make the one at 95 a new entry.
    QVERIFY(shoot(90));
    QVERIFY(shoot(91));
    QCOMPARE(alarms(window), QStringList{ahead});
    QVERIFY(!window.widget->isGuardZoneFlashing());
    QVERIFY(shoot(100)); // 680 mm away: clear
    QVERIFY(shoot(95));
    const QString edge =
        QStringLiteral("Alarm: echo w strefie ochronnej: oba, kierunek 95.0\u00b0, 425 mm od osi");
    QCOMPARE(alarms(window), (QStringList{ahead, edge}));
    QVERIFY(window.widget->isGuardZoneFlashing());
}

// Through the view's transform: inside the zone at the view's size and when
// zoomed, and black just beyond its far range.
void tst_Zone::drawnWhereTheViewPutsIt()
{
    rysowanie view;
    view.resize(1200, 800);
    view.setGuardZone(GuardZone::fromText(QStringLiteral("60:120:400:800")));
    // The first pass checks the view at its own scale, the second after the zoom at the end of the
    // loop. 830 mm is 30 beyond the far range, and 130 degrees is 10 past the last bearing.
    for (int zoomed = 0; zoomed < 2; ++zoomed) {
        QVERIFY(pixelAt(view, at(90, 600)) != Qt::black);
        QVERIFY(pixelAt(view, at(70, 450)) != Qt::black);
        QCOMPARE(pixelAt(view, at(90, 830)), QColor(Qt::black));
        QCOMPARE(pixelAt(view, at(130, 600)), QColor(Qt::black));
        view.setViewTransform(view.viewTransform().zoomedAbout(QPointF(600, 300), 2));
    }
}

// Without a zone, and after one is taken away, the picture is as it always was.
void tst_Zone::noZoneLeavesThePicture()
{
    rysowanie view;
    view.resize(SonarViewSize);
    view.rysuj_siatke(2);
    view.setAngle(80);
    view.setPoint(5000, 5000);
    const QImage before = view.grab().toImage();
    view.setGuardZone(GuardZone::fromText(QStringLiteral("60:120:0:800")));
    QVERIFY(view.grab().toImage() != before);
    // Started so that taking the zone away has a running flash to stop; one left going would show
    // in the flag checked below.
    view.flashGuardZone();
    view.setGuardZone(std::nullopt);
    QVERIFY(!view.isGuardZoneFlashing());
    QCOMPARE(view.grab().toImage(), before);
}

void tst_Zone::dialogRefusesAZoneWithoutRoom()
{
    ZoneDialog dialog;
    dialog.setZone(GuardZone::fromText(QStringLiteral("60:120:400:800")));
    // 900 mm puts the near range beyond the far one, 800, which leaves the zone no depth.
    dialog.ui.nearRange->setValue(900);
    // A child of a hidden dialog never counts as visible, so without this the check on the problem
    // label could not pass.
    dialog.show();
    dialog.ui.buttons->button(QDialogButtonBox::Ok)->click();
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.ui.problem->isVisible());
    // With watching switched off the same impossible ranges no longer matter: OK closes the dialog
    // and the result is no zone.
    dialog.ui.watched->setChecked(false);
    dialog.ui.buttons->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.zone(), std::nullopt);
}

void tst_Zone::rememberedWithTheSettings()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Declared after the directory and so destroyed before it, while the file can still be
    // written.
    QSettings settings(dir.filePath("sonarpanel.conf"), QSettings::IniFormat);
    // A negative bearing, a fraction and a near range of zero all have to survive being written as
    // text and read back.
    const std::optional<GuardZone> zone = GuardZone::fromText(QStringLiteral("-20:20.5:0:750"));
    {
        MainWindowImpl window;
        window.guardZoneActions()->setZone(zone);
        WindowSettings(&settings).save(&window);
    }
    MainWindowImpl again;
    WindowSettings(&settings).restore(&again);
    QCOMPARE(again.guardZoneActions()->zone(), zone);
    QCOMPARE(again.widget->guardZone(), zone);

    // Equal bearings leave no width, so the stored text is dropped and the window starts without a
    // zone.
    settings.setValue("view/guardZone", "20:20:0:750");
    MainWindowImpl damaged;
    WindowSettings(&settings).restore(&damaged);
    QCOMPARE(damaged.widget->guardZone(), std::nullopt);
}

void tst_Zone::sonarscanTellsEntriesAndExits_data()
{
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("code");

    // A sweep of 40 degrees: up from 90 to 110 (shots 1 to 21), down to 70
    // (22 to 61), back to 90 (62 to 81). The echoes at 85 and 95 lie exactly
    // on the zone's bearings, and all of them on its near range.
    const QStringList entries{alarm(1, "90.0"), clear(7), alarm(36, "95.0"), clear(47),
                              alarm(76, "85.0")};
    // At one degree a shot, 96 degrees is shot 7 on the way up; coming down, 95 is shot 36 and 84
    // is shot 47; going up again, 85 is shot 76. The sweep ends inside the zone at 90, so no clear
    // line follows the last alarm.
    QTest::newRow("on its edges") << "85:95:425:500" << entries << 5;
    QTest::newRow("bearings given reversed") << "95:85:425:500" << entries << 5;
    // This zone also takes in the echoes at 680 mm, so it never empties and the first alarm
    // remains the only one.
    QTest::newRow("every echo inside, one entry")
        << "0:180:0:1000" << QStringList{alarm(1, "90.0")} << 5;
    // The echoes at 425 mm fall just short of 426, so nothing is reported and the status is 0
    // instead of 5.
    QTest::newRow("a millimetre too far out") << "85:95:426:500" << QStringList() << 0;
    QTest::newRow("behind the head") << "-60:-120:0:1000" << QStringList() << 0;
}

// Live, then from the recording the scan wrote: the same lines and status.
void tst_Zone::sonarscanTellsEntriesAndExits()
{
    QFETCH(QString, zone);
    QFETCH(QStringList, lines);
    QFETCH(int, code);
    BoardEmulator board;
    watchedRoom(board);
    QVERIFY(board.start());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString csv = dir.filePath("watched.csv");

    const Run live = scan({"--port", board.portName(), "--width", "40", "--interval", "0", "--zone",
                           zone, "--csv", csv, "--quiet"});
    QCOMPARE(live.lines, lines);
    QCOMPARE(live.code, code);
    // Needs the file the live run has just written, and gets the zone again on its own command
    // line.
    const Run replay = scan({"--from", csv, "--zone", zone});
    QCOMPARE(replay.lines, lines);
    QCOMPARE(replay.code, code);
}

// A watching script learns of the intruder first; the lost replies are told.
void tst_Zone::sonarscanZoneOutranksLostReplies()
{
    BoardEmulator board;
    watchedRoom(board);
    BoardEmulator::FaultSpec fault;
    fault.kind = BoardEmulator::Fault::Silent;
    // The first two measurements go unanswered, so the third shot is the first that can raise the
    // alarm. Shots 4 and 5 stay inside and add nothing.
    fault.count = 2;
    fault.command = CMD_MEASURE;
    board.setFault(fault);
    QVERIFY(board.start());
    const Run run = scan({"--port", board.portName(), "--shots", "5", "--interval", "0", "--zone",
                          "80:100:0:500", "--csv", "-", "--quiet"});
    // The alarm comes before the summary of lost replies, and status 5 stands although two shots
    // were lost.
    QCOMPARE(run.lines,
             (QStringList{alarm(3, "90.0"), "sonarscan: 2 z 5 strzalow bez odpowiedzi"}));
    QCOMPARE(run.code, 5);
}

void tst_Zone::sonarscanRefusesBadZone_data()
{
    QTest::addColumn<QStringList>("options");

    QTest::newRow("near beyond far") << QStringList{"--zone", "85:95:500:425"};
    QTest::newRow("three parts") << QStringList{"--zone", "85:95:425"};
    QTest::newRow("one bearing") << QStringList{"--zone", "85:85:0:500"};
    QTest::newRow("words") << QStringList{"--zone", "ahead"};
    // Either zone would do by itself; it is giving the option twice that is refused.
    QTest::newRow("twice") << QStringList{"--zone", "0:90:0:500", "--zone", "90:180:0:500"};
}

void tst_Zone::sonarscanRefusesBadZone()
{
    QFETCH(QStringList, options);
    // Neither source needs a board, and "any.csv" is just a name: the single line expected has to
    // be about the zone, not about a file that can't be opened.
    for (const QStringList &run : {QStringList{"--demo"}, QStringList{"--from", "any.csv"}}) {
        const Run refused = scan(run + options);
        QCOMPARE(refused.code, 2);
        QCOMPARE(refused.lines.size(), 1);
        QVERIFY2(refused.lines.first().contains("--zone") &&
                     refused.lines.first().contains("--help"),
                 qPrintable(refused.lines.first()));
    }
}

// Creates the application object that the windows and views need before any slot runs. The moc
// output is included below because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(tst_Zone)
#include "tst_zone.moc"
