// SPDX-License-Identifier: MIT
#include "linkrig.h"
#include "protocol.h"

#include <QImage>
#include <QSignalSpy>

#include <cmath>

using Fault = BoardEmulator::Fault;

// Drives the window's controls against an emulated board and checks both ends: the requests the
// board heard, and the labels, bars, signals and stored points in the window. Every test function
// and data row gets a fresh board and a window already connected to it, with the handshake dropped
// from the request list. The first half covers single shots, the second half whole series, which
// run in real time on the event loop and are compared with a path computed independently of the
// window.
class TestMeasure : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void display_data();
    void display();
    void displayOrder();
    void missingReply_data();
    void missingReply();
    void closedPortDoesNothing();
    void unheardShotEmptiesItsAngle();

    void sweepPath();
    void seriesRepeat();
    void stopThenRestart();
    void seriesWithoutPort();
    void lockedSliderKeepsWidth();
    void closeDuringSeries();

private:
    // Servo angles the board was asked for since the handshake.
    QList<int> servoAngles() const;
    void setWidth(int width, bool keepUnlocked);
    void runSeries();

    // Both are set only between init() and cleanup(). The window is declared last, so it is also
    // destroyed before the board it talks to.
    std::unique_ptr<BoardEmulator> board;
    std::unique_ptr<MainWindowImpl> window;
};

// The shots of a complete series: 90 up to the upper end, down to the lower
// end, back up to 90.
static QList<int> expectedPath(int width)
{
    // Integer division puts the odd degree on the lower side: width 41 gives lower 69 and upper
    // 110, that is 21 degrees below 90 and 20 above.
    const int lower = (180 - width) / 2;
    const int upper = width + lower;
    QList<int> path;
    for (int a = 90; a <= upper; ++a)
        path << a;
    // Starts one below the upper end, as the turning angle is shot once; the way back up skips the
    // lower end likewise.
    for (int a = upper - 1; a >= lower; --a)
        path << a;
    for (int a = lower + 1; a <= 90; ++a)
        path << a;
    return path;
}

void TestMeasure::init()
{
    board = std::make_unique<BoardEmulator>();
    QVERIFY(board->start());
    window = std::make_unique<MainWindowImpl>();
    rig::choose(*window, *board);
    // Drops the greeting, so the tests see only the requests they cause themselves.
    board->clearRequests();
}

void TestMeasure::cleanup()
{
    window.reset();
    board.reset();
}

QList<int> TestMeasure::servoAngles() const
{
    QList<int> angles;
    // Byte 1 of a request is the command and byte 2 its argument. The casts matter where char is
    // signed: an angle of 180 would otherwise read as -76.
    for (const QByteArray &request : board->requests())
        if (quint8(request.at(1)) == CMD_SERVO)
            angles << quint8(request.at(2));
    return angles;
}

void TestMeasure::setWidth(int width, bool keepUnlocked)
{
    // The width stays as set when the box is unchecked again; only the slider is locked then.
    window->ograniczenie_serwa->setChecked(true);
    window->obszar->setValue(width);
    window->ograniczenie_serwa->setChecked(keepUnlocked);
}

void TestMeasure::runSeries()
{
    // The button is disabled for as long as a series runs, so its return marks the end. A check
    // failing here leaves only this helper; the calling test goes on.
    window->pomiar_seria->click();
    QVERIFY(!window->pomiar_seria->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(window->pomiar_seria->isEnabled(), 20000);
}

// Without persistence, a shot that one side heard nothing in empties its
// angle, as a radar's beam passing over nothing; kept until cleared, the
// picture keeps the echo from before.
void TestMeasure::unheardShotEmptiesItsAngle()
{
    rysowanie *view = window->widget;
    // Grabbed first: the first grab lays the window out, which sizes the view.
    const auto echoShown = [view] {
        const QImage image = view->grab().toImage();
        // Looks up the pixel under the centre of the first stored echo; the background there is
        // pure black.
        const QPointF at =
            view->viewTransform().mmToPixels(markerCentreMm(view->shots().echoes().first()));
        return image.pixel(int(std::floor(at.x())), int(std::floor(at.y()))) != qRgb(0, 0, 0);
    };
    window->actionPoswiataWylaczona->trigger();
    window->dial_kat->setValue(60);
    board->setRangeModel([](int) { return std::make_pair(5000, 5000); });
    window->pomiar_jeden->click();
    QCOMPARE(view->shots().echoes().size(), 1);
    QVERIFY(echoShown());
    // 20000 on the right means nothing heard. The shot is stored but adds no echo, hence two shots
    // and one echo below.
    board->setRangeModel([](int) { return std::make_pair(5000, 20000); });
    window->pomiar_jeden->click();
    QCOMPARE(view->shots().shots().size(), 2);
    QCOMPARE(view->shots().echoes().size(), 1);
    QVERIFY(!echoShown());
    // No shot is fired here: the old echo was hidden, not deleted, so changing the mode alone
    // brings it back.
    window->actionPoswiataDoWyczyszczenia->trigger();
    QVERIFY(echoShown());
}

void TestMeasure::display_data()
{
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    QTest::addColumn<QString>("rightText");
    QTest::addColumn<int>("rightBar");
    QTest::addColumn<QString>("leftText");
    QTest::addColumn<int>("leftBar");
    QTest::addColumn<bool>("plotted");

    QTest::newRow("0") << 0 << 0 << "Prawy: 0.0 cm" << 0 << "Lewy: 0.0 cm" << 0 << true;
    // One unit is 0.0085 cm. 11764 makes 99.994 cm and is still printed in centimetres, as 100.0;
    // 11765 makes 100.0025 cm and is the first to switch to metres.
    QTest::newRow("11764") << 11764 << 11764 << "Prawy: 100.0 cm" << 11764 << "Lewy: 100.0 cm"
                           << 11764 << true;
    QTest::newRow("11765") << 11765 << 11765 << "Prawy: 1.00 m" << 11765 << "Lewy: 1.00 m" << 11765
                           << true;
    // Unequal sides: a point plotted with left and right swapped must not pass.
    QTest::newRow("19999 left, 12000 right")
        << 19999 << 12000 << "Prawy: 1.02 m" << 12000 << "Lewy: 1.70 m" << 19999 << true;
    // Exactly 20000 is the out-of-range reading: that side's bar drops to 0 and no point is
    // plotted, though the other side is still shown. The larger 65535 below counts as a distance.
    QTest::newRow("20000 right") << 5000 << 20000 << "Prawy: poza zakresem!" << 0 << "Lewy: 42.5 cm"
                                 << 5000 << false;
    QTest::newRow("20000 left") << 20000 << 5000 << "Prawy: 42.5 cm" << 5000
                                << "Lewy: poza zakresem!" << 0 << false;
    // Beyond the bars' range the bar shows its maximum, not a stale value.
    QTest::newRow("65535") << 65535 << 65535 << "Prawy: 5.57 m" << 20000 << "Lewy: 5.57 m" << 20000
                           << true;
    // 4.25 cm exactly: each product rounded to double prints 4.2.
    QTest::newRow("500 halfway") << 500 << 500 << "Prawy: 4.2 cm" << 500 << "Lewy: 4.2 cm" << 500
                                 << true;
}

void TestMeasure::display()
{
    QFETCH(int, left);
    QFETCH(int, right);
    QFETCH(QString, rightText);
    QFETCH(int, rightBar);
    QFETCH(QString, leftText);
    QFETCH(int, leftBar);
    QFETCH(bool, plotted);

    board->setRangeModel([=](int) { return std::make_pair(left, right); });
    window->ograniczenie->setChecked(false);
    QSignalSpy points(window.get(), &MainWindowImpl::rysuj_punkt);
    window->dial_kat->setValue(30);
    // Moving the dial sends a servo request of its own. Cleared here, the list holds just the two
    // requests of the click.
    board->clearRequests();

    window->pomiar_jeden->click();

    QCOMPARE(board->requests(), QList<QByteArray>({protocol::request(CMD_SERVO, 30),
                                                   protocol::request(CMD_MEASURE, 0)}));
    QCOMPARE(window->label_prawy->text(), rightText);
    QCOMPARE(window->progresR->value(), rightBar);
    QCOMPARE(window->label_lewy->text(), leftText);
    QCOMPARE(window->progresL->value(), leftBar);
    QCOMPARE(points.count(), plotted ? 1 : 0);
    if (plotted)
        QCOMPARE(points.at(0), QVariantList({left, right}));
    QCOMPARE(window->widget->storedPoints().size(), plotted ? 1 : 0);
    // The dial's 30 is stored as 60. The default is 60 too, so rows that plot nothing pass here
    // with an empty list.
    QCOMPARE(window->widget->storedAngles().value(0, 60), 60);
}

void TestMeasure::displayOrder()
{
    board->setRangeModel([](int) { return std::make_pair(1000, 1200); });
    // Each signal notes the label texts at the moment it arrives, which reveals the order: right
    // bar, right label, left bar, left label, then the point.
    QStringList seen;
    const auto labels = [&] {
        return window->label_prawy->text() + " | " + window->label_lewy->text();
    };
    connect(window->progresR, &QProgressBar::valueChanged, this, [&] { seen << "R " + labels(); });
    connect(window->progresL, &QProgressBar::valueChanged, this, [&] { seen << "L " + labels(); });
    connect(window.get(), &MainWindowImpl::rysuj_punkt, this, [&] { seen << "P " + labels(); });

    window->pomiar_jeden->click();

    QCOMPARE(seen, QStringList({"R Prawy | Lewy", "L Prawy: 10.2 cm | Lewy",
                                "P Prawy: 10.2 cm | Lewy: 8.5 cm"}));
}

void TestMeasure::missingReply_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("four bytes") << protocol::measureReply(1000, 1000).left(4);
    QTest::newRow("six bytes") << protocol::measureReply(1000, 1000).left(6);
}

void TestMeasure::missingReply()
{
    QFETCH(QByteArray, reply);
    // No range model is set, so this shot reads the emulator's own 5000 on both sides. The cut
    // replies carry 1000, so a value taken from one would show in the bars.
    window->pomiar_jeden->click(); // a good measurement first
    const QString rightText = window->label_prawy->text();
    const QString leftText = window->label_lewy->text();
    QSignalSpy points(window.get(), &MainWindowImpl::rysuj_punkt);

    BoardEmulator::FaultSpec shortReply;
    shortReply.kind = reply.isEmpty() ? Fault::Silent : Fault::Fixed;
    shortReply.frame = reply;
    // Only measurements are disturbed; the servo move before them is still answered, so the shot
    // gets as far as measuring.
    shortReply.command = CMD_MEASURE;
    board->setFault(shortReply);
    window->pomiar_jeden->click();

    QCOMPARE(points.count(), 0);
    QCOMPARE(window->label_prawy->text(), rightText);
    QCOMPARE(window->label_lewy->text(), leftText);
    QCOMPARE(window->progresR->value(), 5000);
    QCOMPARE(window->progresL->value(), 5000);
    QCOMPARE(rig::status(*window), QStringLiteral("Brak odpowiedzi na pomiar"));
    // The loss is reported in the status only, not in the log.
    QVERIFY(!rig::logLines(*window).contains("Brak odpowiedzi na pomiar"));
}

void TestMeasure::closedPortDoesNothing()
{
    window->actionDisconnect->trigger();
    board->clearRequests();
    QSignalSpy points(window.get(), &MainWindowImpl::rysuj_punkt);
    window->pomiar_jeden->click();

    // No shot was fired before, so the label still has its initial text without a distance.
    QCOMPARE(window->label_prawy->text(), QStringLiteral("Prawy"));
    QCOMPARE(window->progresR->value(), 0);
    QCOMPARE(points.count(), 0);
    QCOMPARE(board->requests().size(), 0);
}

// One series in real time, of the odd width whose lower side reaches one
// degree further; tst_sweeppath checks the paths of the other widths.
void TestMeasure::sweepPath()
{
    const int width = 41;
    setWidth(width, true);
    // Steps count from 0, so the 2 * 41 + 1 = 83 shots end at 82, the bar's maximum.
    QCOMPARE(window->progressBar->maximum(), 2 * width);
    QSignalSpy points(window.get(), &MainWindowImpl::rysuj_punkt);
    // Each shot as (acknowledged angle, bar value the shot left). A shot that
    // leaves the bar alone shows what it held when the shot began; the last
    // shot's own value comes before the stop resets the bar.
    QList<QPair<int, int>> shots;
    // The first shot enters as (90, 0) and leaves the bar alone. The second enters as (91, 0) and
    // becomes (91, 1) at the first change. The flag then shuts out later changes, so the final
    // reset to 0 cannot overwrite the last shot's 82.
    bool barSet = false;
    connect(window.get(), &MainWindowImpl::rysuj_sonar, this, [&](int angle) {
        shots.append({angle, window->progressBar->value()});
        barSet = false;
    });
    connect(window->progressBar, &QProgressBar::valueChanged, this, [&](int v) {
        if (!shots.isEmpty() && !barSet)
            shots.last().second = v;
        barSet = true;
    });

    runSeries();

    const QList<int> path = expectedPath(width);
    QCOMPARE(path.size(), 2 * width + 1);
    QCOMPARE(servoAngles(), path);
    QCOMPARE(points.count(), path.size());
    QList<QPair<int, int>> expectedShots;
    for (int step = 0; step < path.size(); ++step)
        expectedShots.append({path.at(step), step});
    QCOMPARE(shots, expectedShots);
    QCOMPARE(window->progressBar->value(), 0);
    for (QWidget *control :
         {static_cast<QWidget *>(window->dial_kat), static_cast<QWidget *>(window->pomiar_jeden),
          static_cast<QWidget *>(window->pomiar_seria),
          static_cast<QWidget *>(window->ograniczenie_serwa)})
        QVERIFY2(control->isEnabled(), qPrintable(control->objectName()));
    QVERIFY(window->obszar->isEnabled());
}

void TestMeasure::seriesRepeat()
{
    setWidth(40, true);
    runSeries();
    const QList<int> first = servoAngles();
    board->clearRequests();
    QList<int> bar;
    // Connected after the first run, so it records the second one only.
    connect(window->progressBar, &QProgressBar::valueChanged, this, [&](int v) { bar << v; });
    runSeries();
    QCOMPARE(servoAngles(), first);
    QCOMPARE(bar.value(0), 1); // the first shot showed step 0, the bar did not move
}

void TestMeasure::stopThenRestart()
{
    setWidth(40, true);
    window->pomiar_seria->click();
    // Ten of the 81 shots are enough to be well away from the start; the restart must begin at 90
    // again, not where the stop fell.
    QTRY_VERIFY(servoAngles().size() >= 10);
    window->actionStop->trigger();
    QVERIFY(window->pomiar_seria->isEnabled());
    QCOMPARE(window->progressBar->value(), 0);

    board->clearRequests();
    runSeries();
    QCOMPARE(servoAngles(), expectedPath(40));
}

void TestMeasure::seriesWithoutPort()
{
    window->actionDisconnect->trigger();
    window->pomiar_seria->click();
    // With no port the series never starts, so the controls stay enabled, unlike when the port
    // closes during one.
    QVERIFY(window->pomiar_seria->isEnabled());
    QVERIFY(window->dial_kat->isEnabled());

    // Were a timer running, shots would reach the board as soon as it is back.
    rig::choose(*window, *board);
    QVERIFY(!window->shotController()->isNextShotDue());
    QVERIFY(!window->shotController()->isSeriesRunning());
}

void TestMeasure::lockedSliderKeepsWidth()
{
    setWidth(60, false);
    QVERIFY(!window->obszar->isEnabled());
    runSeries();
    // Width 60 runs between 60 and 120 degrees, so the locked slider's value still decides the
    // path.
    QCOMPARE(servoAngles(), expectedPath(60));
    QVERIFY(!window->obszar->isEnabled()); // the series' end unlocks it no more than a stop
}

void TestMeasure::closeDuringSeries()
{
    setWidth(40, true);
    window->pomiar_seria->click();
    QTRY_VERIFY(servoAngles().size() >= 5);
    window->actionDisconnect->trigger();

    // Closing the port halts the shots but does not end the series for the controls: they stay
    // locked until Stop releases them.
    QVERIFY(!window->shotController()->isNextShotDue());
    QVERIFY(!window->pomiar_seria->isEnabled());
    QVERIFY(!window->dial_kat->isEnabled());
    window->actionStop->trigger();
    QVERIFY(window->pomiar_seria->isEnabled());
    QVERIFY(window->obszar->isEnabled());
}

QTEST_MAIN(TestMeasure)
#include "tst_measure.moc"
