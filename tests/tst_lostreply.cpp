// SPDX-License-Identifier: MIT
#include "linkrig.h"
#include "protocol.h"

#include <QSignalSpy>

using Fault = BoardEmulator::Fault;
// Plays three shots against an emulated board, with only the second one's measurement reply
// disturbed, and checks what the window makes of it. Each data row carries the fault to inject and
// whether its reply counts as lost. The first shot puts known distances on screen, so that stale
// values can be told from new ones; the third shows that the window recovers.
Q_DECLARE_METATYPE(BoardEmulator::FaultSpec)

// A measurement whose reply is lost must not pass off the last distances as
// new ones; any other reply is shown as it comes.
class TestLostReply : public QObject
{
    Q_OBJECT

private slots:
    void oneReply_data();
    void oneReply();
};

// Limited to one measurement reply: the servo move before it is answered as usual, and the shot
// after it gets a full reply again.
static BoardEmulator::FaultSpec measureFault(Fault kind, const QByteArray &frame = {})
{
    BoardEmulator::FaultSpec disturbed;
    disturbed.kind = kind;
    disturbed.frame = frame;
    disturbed.count = 1;
    disturbed.command = CMD_MEASURE;
    return disturbed;
}

static QList<QWidget *> results(MainWindowImpl &window)
{
    return {window.progresR, window.label_prawy, window.progresL, window.label_lewy};
}

void TestLostReply::oneReply_data()
{
    QTest::addColumn<BoardEmulator::FaultSpec>("fault");
    QTest::addColumn<bool>("lost");
    QTest::addColumn<QString>("rightText"); // when shown
    QTest::addColumn<QString>("leftText");

    // Left 3000 (25.5 cm), right 4000 (34.0 cm), under the board's "ask again".
    QByteArray retryRanges = protocol::reply(ST_RETRY, 0x0B, 0xB8, 0x0F, 0xA0);
    QTest::newRow("no reply") << measureFault(Fault::Silent) << true << QString() << QString();
    // A full reply is seven bytes. Without the last, the check byte, its ranges must not be shown.
    QTest::newRow("six bytes") << measureFault(Fault::Fixed,
                                               protocol::measureReply(3000, 4000).left(6))
                               << true << QString() << QString();
    QTest::newRow("ST_RETRY") << measureFault(Fault::Retry) << true << QString() << QString();
    QTest::newRow("ST_RETRY carrying ranges")
        << measureFault(Fault::Fixed, retryRanges) << true << QString() << QString();
    // With a bit of its check byte flipped, the frame no longer counts as the board's "ask again":
    // its ranges are shown, 0x0FA0 = 4000 on the right as 34.0 cm.
    QByteArray garbled = retryRanges;
    garbled[6] = char(garbled.at(6) ^ 0x01);
    QTest::newRow("ST_RETRY, bad check byte")
        << measureFault(Fault::Fixed, garbled) << false << "Prawy: 34.0 cm"
        << "Lewy: 25.5 cm";
    QTest::newRow("any other status")
        << measureFault(Fault::Fixed, protocol::reply(0xFF, 0x0B, 0xB8, 0x0F, 0xA0)) << false
        << "Prawy: 34.0 cm"
        << "Lewy: 25.5 cm";
}

void TestLostReply::oneReply()
{
    QFETCH(BoardEmulator::FaultSpec, fault);
    QFETCH(bool, lost);
    QFETCH(QString, rightText);
    QFETCH(QString, leftText);

    BoardEmulator board;
    QVERIFY(board.start());
    board.setRangeModel([](int) { return std::make_pair(1000, 1200); });
    MainWindowImpl window;
    rig::choose(window, board);
    window.pomiar_jeden->click();
    QCOMPARE(window.label_prawy->text(), QStringLiteral("Prawy: 10.2 cm"));

    board.setFault(fault);
    // Attached after the first shot, so the counts below are the disturbed shot's alone.
    QSignalSpy points(&window, &MainWindowImpl::rysuj_punkt);
    window.pomiar_jeden->click();

    if (lost) {
        // Texts and bars keep the first shot's 1200 and 1000; the loss shows in the status and in
        // the disabled widgets checked below.
        QCOMPARE(rig::status(window), QStringLiteral("Brak odpowiedzi na pomiar"));
        QCOMPARE(window.label_prawy->text(), QStringLiteral("Prawy: 10.2 cm"));
        QCOMPARE(window.label_lewy->text(), QStringLiteral("Lewy: 8.5 cm"));
        QCOMPARE(window.progresR->value(), 1200);
        QCOMPARE(window.progresL->value(), 1000);
        QCOMPARE(points.count(), 0);
    } else {
        QCOMPARE(window.label_prawy->text(), rightText);
        QCOMPARE(window.label_lewy->text(), leftText);
        QCOMPARE(points.count(), 1);
    }
    for (QWidget *result : results(window))
        QVERIFY2(result->isEnabled() == !lost, qPrintable(result->objectName()));

    // The next full reply is news again.
    board.setRangeModel([](int) { return std::make_pair(2000, 2400); });
    window.pomiar_jeden->click();
    QCOMPARE(window.label_prawy->text(), QStringLiteral("Prawy: 20.4 cm"));
    QCOMPARE(window.label_lewy->text(), QStringLiteral("Lewy: 17.0 cm"));
    for (QWidget *result : results(window))
        QVERIFY2(result->isEnabled(), qPrintable(result->objectName()));
}

QTEST_MAIN(TestLostReply)
#include "tst_lostreply.moc"
