// SPDX-License-Identifier: MIT
#include "linkrig.h"
#include "statusreadout.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QRegularExpression>
#include <QSignalSpy>

#include <algorithm>

using Fault = BoardEmulator::Fault;

class TestReadout : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void seriesText_data();
    void seriesText();
    void servoFollowsAcknowledgements();
    void greyedAfterDeviceLoss();
    void seriesProgress();

private:
    QLabel *servoLabel() const { return window->findChild<QLabel *>("servoReadout"); }
    QLabel *seriesLabel() const { return window->findChild<QLabel *>("seriesReadout"); }
    bool shown(const QLabel *label) const { return label->isVisibleTo(window.get()); }

    std::unique_ptr<BoardEmulator> board;
    std::unique_ptr<MainWindowImpl> window;
};

void TestReadout::init()
{
    board = std::make_unique<BoardEmulator>();
    QVERIFY(board->start());
    window = std::make_unique<MainWindowImpl>();
    QVERIFY(servoLabel() && seriesLabel());
}

void TestReadout::cleanup()
{
    window.reset();
    board.reset();
}

void TestReadout::seriesText_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("steps");
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<QString>("text");

    QTest::newRow("first shot, no estimate yet") << 0 << 360 << qint64(25) << "Seria: 0 %";
    // 216 steps to go at 10 ms each: 2.16 s, shown as the 3 s it may still take.
    QTest::newRow("40 %") << 144 << 360 << qint64(1440) << "Seria: 40 %, zostalo 3 s";
    QTest::newRow("whole seconds") << 40 << 80 << qint64(3000) << "Seria: 50 %, zostalo 3 s";
    QTest::newRow("percent rounds down") << 81 << 82 << qint64(2000) << "Seria: 98 %, zostalo 1 s";
    QTest::newRow("last step") << 360 << 360 << qint64(9000) << "Seria: 100 %, zostalo 0 s";
}

void TestReadout::seriesText()
{
    QFETCH(int, step);
    QFETCH(int, steps);
    QFETCH(qint64, elapsedMs);
    QFETCH(QString, text);
    QCOMPARE(StatusReadout::seriesText(step, steps, elapsedMs), text);
}

// The readout reports the board, not the dial: a move the board refuses leaves it as it was.
void TestReadout::servoFollowsAcknowledgements()
{
    QSignalSpy statusMessages(window->statusbar, &QStatusBar::messageChanged);
    rig::choose(*window, *board);
    QVERIFY(!shown(servoLabel())); // the handshake moves no servo
    QVERIFY(!shown(seriesLabel()));

    window->dial_kat->setValue(120);
    QVERIFY(shown(servoLabel()));
    QCOMPARE(servoLabel()->text(), QStringLiteral("Serwo: 120\u00b0"));

    board->setFault(Fault::Retry);
    window->dial_kat->setValue(30);
    QCOMPARE(servoLabel()->text(), QStringLiteral("Serwo: 120\u00b0"));

    board->setFault(Fault::None);
    window->pomiar_jeden->click();
    QCOMPARE(servoLabel()->text(), QStringLiteral("Serwo: 30\u00b0"));
    // The status messages keep the whole of the bar's message area to themselves.
    QCOMPARE(rig::status(*window), QStringLiteral("Port otwarty"));
    QCOMPARE(statusMessages.count(), 1);
}

// Once the device is gone, the angle and the distances are only what it last
// said: greyed, each until the board says it again on another device.
void TestReadout::greyedAfterDeviceLoss()
{
    const QList<QWidget *> results = {window->progresR, window->label_prawy, window->progresL,
                                      window->label_lewy};
    const auto live = [&](const QList<QWidget *> &widgets) {
        return std::all_of(widgets.cbegin(), widgets.cend(),
                           [](const QWidget *w) { return w->isEnabled(); });
    };
    const auto greyed = [&](const QList<QWidget *> &widgets) {
        return std::none_of(widgets.cbegin(), widgets.cend(),
                            [](const QWidget *w) { return w->isEnabled(); });
    };
    rig::choose(*window, *board);
    window->dial_kat->setValue(120);
    window->pomiar_jeden->click();
    QVERIFY(shown(servoLabel()));
    QVERIFY(live({servoLabel()}) && live(results));

    BoardEmulator other; // started first, so that it cannot get the lost one's name
    QVERIFY(other.start());
    board->vanish();
    QTRY_COMPARE(rig::status(*window), QStringLiteral("Urzadzenie odlaczone"));
    QVERIFY(greyed({servoLabel()}) && greyed(results));
    QCOMPARE(servoLabel()->text(), QStringLiteral("Serwo: 120\u00b0"));

    rig::choose(*window, other);
    QCOMPARE(rig::status(*window), QStringLiteral("Port otwarty"));
    QVERIFY(greyed({servoLabel()}) && greyed(results)); // the handshake moves and measures nothing
    other.setFault(Fault::Retry);
    window->dial_kat->setValue(60);
    QVERIFY(greyed({servoLabel()}));
    other.setFault(Fault::None);
    window->dial_kat->setValue(30);
    QCOMPARE(servoLabel()->text(), QStringLiteral("Serwo: 30\u00b0"));
    QVERIFY(live({servoLabel()}) && greyed(results));
    window->pomiar_jeden->click();
    QVERIFY(live(results));
}

void TestReadout::seriesProgress()
{
    rig::choose(*window, *board);
    window->ograniczenie_serwa->setChecked(true);
    // Long enough for the time left at half way to be a few seconds.
    window->obszar->setValue(100);
    const int steps = 200;

    QStringList firstShot;
    connect(window.get(), &MainWindowImpl::rysuj_sonar, this, [&] {
        if (firstShot.isEmpty())
            firstShot << seriesLabel()->text() << servoLabel()->text();
    });
    // The readout at every step, read once it has taken the step in.
    QList<QPair<int, QString>> seen;
    QElapsedTimer clock;
    int halfwayLeftS = -1;
    qint64 halfwayAtMs = 0;
    const QRegularExpression format(QStringLiteral("^Seria: (\\d+) %, zostalo (\\d+) s$"));
    connect(window->progressBar, &QProgressBar::valueChanged, this, [&](int step) {
        if (step == 0 || !shown(seriesLabel()))
            return; // the stop resets the bar just before the readout hides
        seen.append({step, seriesLabel()->text()});
        if (step == steps / 2) {
            halfwayLeftS = format.match(seriesLabel()->text()).captured(2).toInt();
            halfwayAtMs = clock.elapsed();
        }
    });

    clock.start();
    window->pomiar_seria->click();
    QVERIFY(shown(seriesLabel()));
    QTRY_VERIFY_WITH_TIMEOUT(window->pomiar_seria->isEnabled(), 20000);
    const qint64 actualLeftMs = clock.elapsed() - halfwayAtMs;

    QCOMPARE(firstShot, QStringList({"Seria: 0 %", "Serwo: 90\u00b0"}));
    QCOMPARE(seen.size(), steps);
    for (int i = 0; i < steps; ++i) {
        const int step = i + 1;
        QCOMPARE(seen.at(i).first, step);
        const QRegularExpressionMatch match = format.match(seen.at(i).second);
        QVERIFY2(match.hasMatch(), qPrintable(seen.at(i).second));
        QCOMPARE(match.captured(1).toInt(), step * 100 / steps);
    }
    QCOMPARE(seen.last().second, QStringLiteral("Seria: 100 %, zostalo 0 s"));
    // The estimate is rounded up to whole seconds and the pace wavers a little.
    QVERIFY2(
        qAbs(halfwayLeftS * 1000 - actualLeftMs) <= 1000 + actualLeftMs / 4,
        qPrintable(
            QStringLiteral("%1 s estimated, %2 ms taken").arg(halfwayLeftS).arg(actualLeftMs)));
    QVERIFY(!shown(seriesLabel()));
    QCOMPARE(servoLabel()->text(), QStringLiteral("Serwo: 90\u00b0"));
}

QTEST_MAIN(TestReadout)
#include "tst_readout.moc"
