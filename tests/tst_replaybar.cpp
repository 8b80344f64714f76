// SPDX-License-Identifier: MIT
// An opened recording replayed in the window, shot by shot: each shot shows
// what the live window showed after it, and no order of live shots, opens and
// closes leaves the bar or the labels behind.
#include "linkrig.h"
#include "protocol.h"
#include "recorder.h"
#include "recordingrow.h"
#include "recordingwriter.h"
#include "replaybar.h"
#include "replayplayer.h"
#include "replaytimeline.h"
#include "scene.h"
#include "statusreadout.h"

#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>

namespace {

// What the window shows of a shot.
struct Shown
{
    QList<QPoint> points;
    QList<int> angles;
    // Measured from straight ahead, so it is the servo angle less 90: a shot at 92 gives 2, one at
    // 60 gives -30.
    int beam = 0;
    QString right, left;
    int rightBar = 0, leftBar = 0;
    bool current = true; // the labels not greyed
    QString servo;
    QImage picture;
};

// Reads the widgets themselves rather than the player, so a live shot and a replayed one are
// judged by the same measure. The window must have finished the shot before the call, as nothing
// here waits.
Shown shown(MainWindowImpl &window)
{
    Shown s;
    s.points = window.widget->storedPoints();
    s.angles = window.widget->storedAngles();
    s.beam = window.widget->currentBeamAngle();
    s.right = window.label_prawy->text();
    s.left = window.label_lewy->text();
    s.rightBar = window.progresR->value();
    s.leftBar = window.progresL->value();
    s.current = window.label_lewy->isEnabled();
    // The readout is found by its object name; a renamed label would make findChild return null
    // and this line crash.
    s.servo = window.statusbar->findChild<QLabel *>(QStringLiteral("servoReadout"))->text();
    // grab() renders the view on the spot, so the picture does not depend on a paint event having
    // been handled since the last shot.
    s.picture = window.widget->grab().toImage();
    return s;
}

// A QCOMPARE that fails returns from this function only: the test is marked failed, but the caller
// runs on to its next step. The picture comes last, so a difference in the numbers is named before
// one in the pixels.
void compareShown(const Shown &actual, const Shown &expected)
{
    QCOMPARE(actual.points, expected.points);
    QCOMPARE(actual.angles, expected.angles);
    QCOMPARE(actual.beam, expected.beam);
    QCOMPARE(actual.right, expected.right);
    QCOMPARE(actual.left, expected.left);
    QCOMPARE(actual.rightBar, expected.rightBar);
    QCOMPARE(actual.leftBar, expected.leftBar);
    QCOMPARE(actual.current, expected.current);
    QCOMPARE(actual.servo, expected.servo);
    QCOMPARE(actual.picture, expected.picture);
}

// Truncate replaces whatever the file held. As in compareShown, a failure here is recorded but
// does not stop the caller.
void writeFile(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Two points, then a shot without a reply.
const QByteArray RecordingA = QByteArray(RecordingHeader) +
                              "\n0,90,5000,5000,425.000,425.000,1,1,0.000,420.750,\n"
                              "21,100,4000,4400,340.000,374.000,1,1,0,0,\n"
                              "42,91,,,,,1,0,,,no reply\n";
const QByteArray RecordingB =
    QByteArray(RecordingHeader) + "\n0,60,3000,3000,255.000,255.000,1,1,0,0,\n";

} // namespace

// Each test drives a real window against an emulated board and a folder of its own. QtTest runs
// init() and cleanup() around every test function and every data row, so no test sees another's
// points, files or titles.
class tst_ReplayBar : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void shotAsLive();
    void orders_data();
    void orders();
    void controls();
    void longOpen();
    void quitWhileDrawing();

private:
    ReplayTimeline *timeline() const { return window->replayPlayer()->timeline(); }
    ReplayBar *bar() const { return window->findChild<ReplayBar *>(); }
    // Finds a control of the bar by type and object name. Both must match the bar's own, since the
    // callers use the result without a null check.
    template <typename T> T *control(const char *name) const
    {
        return bar()->findChild<T *>(QLatin1String(name));
    }

    // Holds the recordings written by init() and, under "rec", those the window makes of live
    // shots; the files go when this is destroyed.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<BoardEmulator> board;
    std::unique_ptr<MainWindowImpl> window;
};

void tst_ReplayBar::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    board = std::make_unique<BoardEmulator>();
    board->setScene(Scene::defaultRoom());
    QVERIFY(board->start());
    window = std::make_unique<MainWindowImpl>();
    // Set before any shot, so that live recordings land in the temporary folder and not in the
    // user's.
    window->setRecordingFolder(dir->filePath(QStringLiteral("rec")));
    window->show();
    // The tests ask isVisible() and send keys, which need a window that is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    writeFile(dir->filePath(QStringLiteral("a.csv")), RecordingA);
    writeFile(dir->filePath(QStringLiteral("b.csv")), RecordingB);
    // A header and no rows: this still opens as a recording, one with no shots. No "bad.csv" is
    // written, which is what makes the "bad" step fail.
    writeFile(dir->filePath(QStringLiteral("empty.csv")), QByteArray(RecordingHeader) + '\n');
}

void tst_ReplayBar::cleanup()
{
    // The window goes first, while the board it talks to and the folder it records into still
    // exist.
    window.reset();
    board.reset();
    dir.reset();
}

// Live shots of every kind, the first without a reply and the difference
// test turned off half way; replayed in any order, each shot shows what the
// window showed after it, to the pixel.
void tst_ReplayBar::shotAsLive()
{
    const Scene room = Scene::defaultRoom();
    // The pair is left, then right. The model keeps a reference to room, so shots may be taken
    // only while room is alive.
    board->setRangeModel([&room](int angle) {
        if (angle % 5 == 0)
            return std::pair<int, int>(RAW_OUT_OF_RANGE, 9000); // one side hears nothing
        if (angle % 7 == 0)
            return std::pair<int, int>(4000, 5000); // far apart: dropped under the test
        return room.ranges(angle);
    });
    rig::choose(*window, *board);
    // Chosen against the model above: 14 gives the far-apart pair while the difference test is on,
    // 91 and 133 give it after the test is off. 45 comes twice running, answered and then
    // unanswered, so only the missing reply tells the two shots apart.
    const QList<int> angles{90, 120, 45, 45, 170, 14, 91, 60, 35, 133, 2, 90};
    // Indices from 0, so these are shots 1, 4 and 9 of the replay.
    const QSet<int> noReply{0, 3, 8};
    QList<Shown> live;
    for (int i = 0; i < angles.size(); ++i) {
        if (i == 6)
            window->ograniczenie->setChecked(false);
        if (noReply.contains(i)) {
            BoardEmulator::FaultSpec retry;
            retry.kind = BoardEmulator::Fault::Retry;
            retry.count = 1;
            // Only the measurement is hit, not the servo command before it. The fault is for one
            // command, so it is set anew for each shot in noReply.
            retry.command = CMD_MEASURE;
            board->setFault(retry);
        }
        window->dial_kat->setValue(angles[i]);
        window->pomiar_jeden->click();
        // click() returns when the shot is over, so live[i] is the window after shot i + 1.
        live << shown(*window);
    }
    // Makes sure the first shot really went unanswered: with no earlier reading to keep, the label
    // is greyed and bare.
    QVERIFY(!live[0].current);
    QCOMPARE(live[0].left, QStringLiteral("Lewy"));

    // The live shots ended with the test off. Turning it on before the open shows that a replayed
    // shot goes by the setting it was taken with: the points of 91 and 133 must still appear.
    window->ograniczenie->setChecked(true);
    QVERIFY(window->openRecording(window->recorder()->lastFile()));
    QCOMPARE(timeline()->count(), angles.size());
    // An opened recording starts at its last shot.
    compareShown(shown(*window), live.last());
    // Shots count from 1. Every shot is visited, by steps and by jumps both ways, so a shot can't
    // lean on what the one before it left in the view. The last seek goes to 1, where the walk
    // forward below begins.
    for (const int shot : {1, 5, 4, 12, 2, 3, 7, 11, 6, 9, 8, 10, 1}) {
        timeline()->seek(shot);
        compareShown(shown(*window), live[shot - 1]);
        // Seeking must not touch the user's own setting of the test, even on shots taken with it
        // off.
        QCOMPARE(window->widget->currentDifferenceLimit(), int(Qt::Checked));
    }
    for (int shot = 2; shot <= angles.size(); ++shot) {
        control<QToolButton>("replayForward")->click();
        compareShown(shown(*window), live[shot - 1]);
    }
    for (int shot = angles.size() - 1; shot >= 1; --shot) {
        control<QToolButton>("replayBack")->click();
        compareShown(shown(*window), live[shot - 1]);
    }
}

void tst_ReplayBar::orders_data()
{
    // "live", "close", "Wyczysc", "first" and "play" are actions; any other word is a file to
    // open, without its ".csv".
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("recording"); // open at the end; empty: none
    QTest::addColumn<int>("points");
    QTest::addColumn<QString>("left"); // "live": the last live shot's

    // The live shot adds its point to the two of RecordingA that are on view; the point of the
    // first live shot went when the recording was opened, hence 3 and not 4.
    QTest::newRow("live, open, live") << QStringList{"live", "a", "live"} << "" << 3 << "live";
    QTest::newRow("open, close") << QStringList{"a", "close"} << "" << 0 << "Lewy";
    QTest::newRow("live, open, close") << QStringList{"live", "a", "close"} << "" << 0 << "Lewy";
    QTest::newRow("open, Wyczysc") << QStringList{"a", "Wyczysc"} << "" << 0 << "Lewy";
    QTest::newRow("open, open another") << QStringList{"a", "b"} << "b.csv" << 1 << "Lewy: 25.5 cm";
    // The last shot has no reply, so the label keeps the reading of the second, 340.000 mm.
    QTest::newRow("open, open again")
        << QStringList{"a", "first", "a"} << "a.csv" << 2 << "Lewy: 34.0 cm";
    // A failed open leaves the earlier recording where it was: at its first shot, with one point.
    QTest::newRow("open, bad file")
        << QStringList{"a", "first", "bad"} << "a.csv" << 1 << "Lewy: 42.5 cm";
    // Only what the view shows stays: the one point of shot 1 and the live one, not the rest of
    // the recording.
    QTest::newRow("first shot, live") << QStringList{"a", "first", "live"} << "" << 2 << "live";
    QTest::newRow("playing, live")
        << QStringList{"a", "first", "play", "live"} << "" << 2 << "live";
    QTest::newRow("open, close, open, live")
        << QStringList{"a", "close", "b", "live"} << "" << 2 << "live";
    QTest::newRow("open, live, open")
        << QStringList{"a", "live", "b"} << "b.csv" << 1 << "Lewy: 25.5 cm";
    QTest::newRow("live, open a recording without shots")
        << QStringList{"live", "empty"} << "empty.csv" << 0 << "Lewy";
    // The live shot has already closed the recording, so clearing takes the points but leaves the
    // live reading in the label. In "open, Wyczysc" the reading was the recording's and goes with
    // it.
    QTest::newRow("open, live, Wyczysc")
        << QStringList{"a", "live", "Wyczysc"} << "" << 0 << "live";
}

// After each order of steps: the bar shows exactly while a recording is open,
// in the progress bar's place, and the labels, the title and the points
// belong to what the view shows last.
void tst_ReplayBar::orders()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, recording);
    QFETCH(int, points);
    QFETCH(QString, left);

    rig::choose(*window, *board);
    QString liveLeft;
    for (const QString &step : steps) {
        if (step == "live") {
            window->pomiar_jeden->click();
            liveLeft = window->label_lewy->text();
        } else if (step == "close") {
            control<QToolButton>("replayClose")->click();
        } else if (step == "Wyczysc") {
            window->actionWyczysc->trigger();
        } else if (step == "first") {
            control<QToolButton>("replayFirst")->click();
        } else if (step == "play") {
            timeline()->setSpeed(ReplayTimeline::Real);
            control<QToolButton>("replayPlay")->click();
            // Without this, the row "playing, live" could pass with playback never having started.
            QVERIFY(timeline()->isPlaying());
        } else {
            const bool opened = window->openRecording(dir->filePath(step + ".csv"));
            QCOMPARE(opened, step != "bad");
        }
    }
    // The live reading isn't known when the rows are built, so the word stands in for it until
    // here.
    if (left == "live")
        left = liveLeft;
    const bool open = !recording.isEmpty();
    QCOMPARE(bar()->isVisible(), open);
    QCOMPARE(window->progressBar->isVisible(), !open);
    QCOMPARE(window->replayPlayer()->isOpen(), open);
    // Holds for every row: a live shot stops playback as well as closing the recording.
    QCOMPARE(timeline()->isPlaying(), false);
    QCOMPARE(window->widget->storedPoints().size(), points);
    QCOMPARE(window->label_lewy->text(), left);
    QCOMPARE(window->windowTitle(),
             QStringLiteral("sonarpanel \u2014 ") + (open ? recording : board->portName()));
    // The readout shows the recording's shot, or the board again: nothing
    // before a live shot has moved the servo.
    const QString servo =
        window->statusbar->findChild<QLabel *>(QStringLiteral("servoReadout"))->text();
    // The beam is turned back into a servo angle: after "b", shot at 60, the beam is -30 and the
    // readout must say 60. The live shots here are all at 90, whatever angle a recording showed
    // before them.
    if (open)
        QCOMPARE(servo, StatusReadout::servoText(window->widget->currentBeamAngle() + 90));
    else
        QCOMPARE(servo, liveLeft.isEmpty() ? QString() : StatusReadout::servoText(90));
    if (open)
        QCOMPARE(control<QLabel>("replayPosition")->text(), timeline()->positionText());
}

// The keys while the bar has the focus, play to the end, and the pause named.
void tst_ReplayBar::controls()
{
    // Four shots with a gap in the middle: 720021 - 21 = 720000 ms, or 12 minutes, between the
    // second and the third.
    const QString file = dir->filePath(QStringLiteral("idle.csv"));
    writeFile(file, QByteArray(RecordingHeader) + "\n0,90,5000,5000,425.000,425.000,1,1,0,0,\n"
                                                  "21,91,5000,5000,425.000,425.000,1,1,0,0,\n"
                                                  "720021,92,5000,5000,425.000,425.000,1,1,0,0,\n"
                                                  "720042,93,5000,5000,425.000,425.000,1,1,0,0,\n");
    QVERIFY(window->openRecording(file));
    auto *slider = control<QSlider>("replaySlider");
    auto *position = control<QLabel>("replayPosition");
    auto *pause = control<QLabel>("replayPause");
    // The last shot's time, 720042 ms, with the hundredths cut and not rounded up.
    QCOMPARE(position->text(), QStringLiteral("strzal 4 z 4 \u00b7 12:00.04"));
    QCOMPARE(slider->value(), 4);

    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Left);
    QTest::keyClick(slider, Qt::Key_Left);
    QCOMPARE(timeline()->shot(), 2);
    QCOMPARE(slider->value(), 2);
    QCOMPARE(position->text(), QStringLiteral("strzal 2 z 4 \u00b7 00:00.02"));
    // The label names the pause that follows the shot on view, so it is empty at the last shot,
    // below.
    QCOMPARE(pause->text(), QStringLiteral("przerwa 12 min"));
    QCOMPARE(window->widget->storedPoints().size(), 2);
    // Sent to a button and not to the slider: the keys belong to the whole bar.
    QTest::keyClick(control<QToolButton>("replayPlay"), Qt::Key_Home);
    QCOMPARE(timeline()->shot(), 1);
    QTest::keyClick(slider, Qt::Key_Right);
    QCOMPARE(timeline()->shot(), 2);
    QTest::keyClick(slider, Qt::Key_End);
    QCOMPARE(timeline()->shot(), 4);
    // At the last shot the key does nothing; it neither wraps round nor runs past the end.
    QTest::keyClick(slider, Qt::Key_Right);
    QCOMPARE(timeline()->shot(), 4);
    QVERIFY(pause->text().isEmpty());

    // The slider seeks as it is dragged.
    slider->setValue(3);
    QCOMPARE(timeline()->shot(), 3);
    QCOMPARE(window->widget->currentBeamAngle(), 2);

    // At 16x the twelve minutes take a sixteenth of a second.
    auto *speed = control<QComboBox>("replaySpeed");
    QCOMPARE(speed->currentText(), QStringLiteral("1x"));
    speed->setCurrentIndex(speed->findText(QStringLiteral("16x")));
    QCOMPARE(timeline()->speed(), ReplayTimeline::Times16);
    // Play from the last shot starts over at the first, which must be on view as soon as the click
    // returns.
    QTest::keyClick(slider, Qt::Key_End);
    control<QToolButton>("replayPlay")->click();
    QCOMPARE(timeline()->shot(), 1);
    // The limit also checks that the pause is shortened: 720000 ms at 16x would be 45 s, well past
    // these 10.
    QTRY_COMPARE_WITH_TIMEOUT(timeline()->shot(), 4, 10000);
    // Playback ends with the last shot itself, not a tick later.
    QVERIFY(!timeline()->isPlaying());
    QCOMPARE(window->widget->storedPoints().size(), 4);
}

// An open of some megabytes serves the events as it goes; "Anuluj" while
// the file is read leaves the window as it was, and the live recording goes
// on in its file.
void tst_ReplayBar::longOpen()
{
    const QString file = dir->filePath(QStringLiteral("long.csv"));
    QByteArray bytes = QByteArray(RecordingHeader) + '\n';
    constexpr int Rows = 80000;
    // The sides differ by 399 counts at most, so the difference test drops no row and the view
    // must end with a point for each. The angles run through 0 to 180 over and over.
    for (int i = 0; i < Rows; ++i)
        bytes += RecordingWriter::formatRow(
            RecordingRow::measurement(i * 21, i % 181, 5000 + i % 400, 5000, true));
    QVERIFY(bytes.size() > 4 << 20);
    writeFile(file, bytes);
    rig::choose(*window, *board);
    // Starts a live recording, so there is a file that the cancelled open must leave in use.
    window->pomiar_jeden->click();
    const QString recording = window->recorder()->currentFile();
    const Shown before = shown(*window);
    const QString title = window->windowTitle();
    const QStringList log = rig::logLines(*window);

    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
    // An interval of 0 fires whenever events are served, so ticks counts how often the open lets
    // them in.
    ticker.start(0);
    QString cancelText;
    // Nothing serves events before openRecording does, so this runs inside the open, when the
    // dialog already exists. It fires once and leaves the second open below alone.
    QTimer::singleShot(0, this, [&] {
        auto *dialog = window->findChild<QProgressDialog *>(QStringLiteral("openProgress"));
        QVERIFY(dialog);
        // The dialog stays hidden for opens shorter than this; here it is cancelled without
        // waiting for it to appear.
        QCOMPARE(dialog->minimumDuration(), 500);
        cancelText = dialog->findChild<QPushButton *>()->text();
        dialog->cancel();
    });
    QVERIFY(!window->openRecording(file));
    QCOMPARE(cancelText, QStringLiteral("Anuluj"));
    QVERIFY(ticks >= 1);
    compareShown(shown(*window), before);
    QCOMPARE(window->windowTitle(), title);
    QCOMPARE(rig::logLines(*window), log);
    QCOMPARE(rig::status(*window), QStringLiteral("Otwieranie nagrania przerwane"));
    QVERIFY(!bar()->isVisible());
    // The next live shot must go on in the same file, not start a new one.
    window->pomiar_jeden->click();
    QCOMPARE(window->recorder()->currentFile(), recording);

    // Once per piece of the file at least.
    ticks = 0;
    QVERIFY(window->openRecording(file));
    QVERIFY2(ticks >= 4, qPrintable(QString::number(ticks)));
    QCOMPARE(timeline()->count(), Rows);
    QCOMPARE(window->widget->storedPoints().size(), Rows);
}

// Ctrl+Q while a recording of a million rows is drawn reaches the window
// through the progress dialog, which holds its input: the open ends where it
// is and the window closes, which ends the program.
void tst_ReplayBar::quitWhileDrawing()
{
    const QString file = dir->filePath(QStringLiteral("big.csv"));
    constexpr int Rows = 1000000;
    {
        // The block closes the file, and so flushes it, before the window opens it.
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QByteArray bytes = QByteArray(RecordingHeader) + '\n';
        for (int i = 0; i < Rows; ++i) {
            bytes += RecordingWriter::formatRow(
                RecordingRow::measurement(i * 21, i % 181, 5000 + i % 400, 5000, true));
            // Written out in pieces of about 1 MiB to keep memory low; the second condition writes
            // what is left after the last row.
            if (bytes.size() > 1 << 20 || i == Rows - 1) {
                QCOMPARE(out.write(bytes), bytes.size());
                bytes.clear();
            }
        }
    }
    bool pressed = false;
    QStringList shownAfter;
    QTimer watch;
    // openRecording blocks this function, so the key has to come from a timer that runs in the
    // events the open serves.
    connect(&watch, &QTimer::timeout, this, [&] {
        auto *dialog = window->findChild<QProgressDialog *>(QStringLiteral("openProgress"));
        // Ticks that come while the file is still being read, or before the dialog shows, are
        // passed over; pressed keeps the key from being sent twice.
        if (pressed || !dialog || !dialog->isVisible() ||
            dialog->labelText() != QStringLiteral("Rysowanie nagrania..."))
            return;
        pressed = true;
        QApplication::setActiveWindow(dialog);
        // The key is handled before this returns, so the windows listed next are those left after
        // the close.
        QTest::keyClick(dialog, Qt::Key_Q, Qt::ControlModifier);
        // The program ends when the last window has closed.
        for (const QWidget *top : QApplication::topLevelWidgets()) {
            if (top->isVisible())
                shownAfter << top->objectName();
        }
    });
    watch.start(5);
    window->openRecording(file);
    // Fails if drawing was over before the dialog could appear, in which case the checks below
    // would prove nothing.
    QVERIFY(pressed);
    QVERIFY(!window->isVisible());
    QCOMPARE(shownAfter, QStringList());
    QVERIFY(!window->replayPlayer()->isOpen());
    // Fewer points than rows show that drawing stopped part way and did not run to its end before
    // the window closed.
    QVERIFY(window->widget->storedPoints().size() < Rows);
}

// Makes a QApplication, which the widgets need. The class is defined in this source file, so its
// moc code is included right after.
QTEST_MAIN(tst_ReplayBar)
#include "tst_replaybar.moc"
