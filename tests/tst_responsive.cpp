// SPDX-License-Identifier: MIT
#include "linkrig.h"
#include "protocol.h"

#include <QElapsedTimer>
#include <QTimer>

using Fault = BoardEmulator::Fault;

namespace {

// Times of the paint events a widget gets, from a common clock.
class PaintClock : public QObject
{
public:
    PaintClock(QWidget *widget, const QElapsedTimer &clock) : clock(clock)
    {
        widget->installEventFilter(this);
    }
    QList<qint64> times;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            times << clock.elapsed();
        return false;
    }

private:
    const QElapsedTimer &clock;
};

QList<int> commands(const BoardEmulator &board)
{
    QList<int> sent;
    for (const QByteArray &request : board.requests())
        sent << quint8(request.at(1));
    return sent;
}

} // namespace

// A board that stops answering after the handshake: every exchange waits its
// full 600 ms. The window keeps painting through the wait, and whatever comes
// in meanwhile waits for the exchange to end.
class tst_Responsive : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void paintsWhileWaiting();
    void commandsWaitForTheExchange();
    void seriesTimerWaitsForTheShot();

private:
    std::unique_ptr<BoardEmulator> board;
    std::unique_ptr<MainWindowImpl> window;
};

void tst_Responsive::init()
{
    board = std::make_unique<BoardEmulator>();
    BoardEmulator::FaultSpec silent;
    silent.kind = Fault::Silent;
    silent.after = 1; // the handshake
    board->setFault(silent);
    QVERIFY(board->start());
    window = std::make_unique<MainWindowImpl>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    rig::choose(*window, *board);
    board->clearRequests();
}

void tst_Responsive::cleanup()
{
    window.reset();
    board.reset();
}

void tst_Responsive::paintsWhileWaiting()
{
    QElapsedTimer clock;
    clock.start();
    PaintClock paints(window->widget, clock);
    // What a desktop does to a window it uncovers or resizes: asks it to paint.
    QTimer exposer;
    connect(&exposer, &QTimer::timeout, window->widget, qOverload<>(&QWidget::update));
    exposer.start(10);

    const qint64 start = clock.elapsed();
    window->pomiar_jeden->click();
    const qint64 end = clock.elapsed();

    QCOMPARE(commands(*board), QList<int>({CMD_SERVO, CMD_MEASURE}));
    QVERIFY2(end - start >= 1000, qPrintable(QString::number(end - start)));
    qint64 longest = 0;
    qint64 last = start;
    for (const qint64 time : paints.times) {
        if (time < start || time > end)
            continue;
        longest = qMax(longest, time - last);
        last = time;
    }
    longest = qMax(longest, end - last);
    qInfo("longest time without painting during %lld ms of exchanges: %lld ms", end - start,
          longest);
    QVERIFY2(longest <= 100, qPrintable(QString::number(longest)));
}

// A click that reaches the window during the wait (here from a timer, which
// the wait lets run) is carried out after the exchange under way, not inside it.
void tst_Responsive::commandsWaitForTheExchange()
{
    bool clicked = false;
    QTimer::singleShot(200, this, [&] {
        clicked = true;
        window->pomiar_jeden->click();
        window->actionStop->trigger();
    });
    window->pomiar_jeden->click();
    QVERIFY(clicked);
    QCOMPARE(commands(*board), QList<int>({CMD_SERVO, CMD_MEASURE}));
    QTRY_COMPARE_WITH_TIMEOUT(commands(*board).size(), 4, 5000);
    QCOMPARE(commands(*board), QList<int>({CMD_SERVO, CMD_MEASURE, CMD_SERVO, CMD_MEASURE}));
    QVERIFY(window->pomiar_seria->isEnabled());
}

// The series' 20 ms timer keeps running through a shot's long exchanges; it
// must not start the next shot inside them.
void tst_Responsive::seriesTimerWaitsForTheShot()
{
    window->pomiar_seria->click();
    QTRY_VERIFY_WITH_TIMEOUT(window->pomiar_seria->isEnabled(), 15000);
    QList<int> alternating;
    for (int shot = 0; shot < 5; ++shot)
        alternating << CMD_SERVO << CMD_MEASURE;
    QCOMPARE(commands(*board), alternating);
}

QTEST_MAIN(tst_Responsive)
#include "tst_responsive.moc"
