// SPDX-License-Identifier: MIT
#include "boardemulator.h"
#include "boardlink.h"
#include "protocol.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The link as a caller without a window sees it.
class TestBoardLink : public QObject
{
    Q_OBJECT

private slots:
    void exchanges();
    void openFailureSaysWhy();
    void deviceLoss();
};

void TestBoardLink::exchanges()
{
    BoardEmulator board;
    QVERIFY(board.start());
    board.setFirmwareVersion(2, 7);
    board.setRangeModel([](int angle) { return std::make_pair(angle * 10, 20000); });
    BoardLink link;
    QSignalSpy messages(&link, &BoardLink::message);

    const BoardLink::OpenResult opened = link.open(board.portName());
    QVERIFY(opened.opened);
    QVERIFY(opened.explanation().isEmpty());
    QCOMPARE(link.initialise(), QVersionNumber(2, 7));
    QVERIFY(link.moveServo(45));
    QCOMPARE(board.servoAngle(), 45);
    QCOMPARE(link.measure(), protocol::measureReply(450, 20000));
    QCOMPARE(link.lastRequest(), protocol::request(CMD_MEASURE, 0));

    board.setFault(BoardEmulator::Fault::Retry);
    QVERIFY(!link.moveServo(50));
    QCOMPARE(link.initialise(), QVersionNumber());
    QCOMPARE(messages.count(), 0);

    link.close();
    QVERIFY(!link.isOpen());
    QVERIFY(!link.moveServo(60));
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.at(0).at(0).toString(), QStringLiteral("nie wyslano danych"));
}

void TestBoardLink::openFailureSaysWhy()
{
    // In a folder of its own: opening takes a lock named after the device, which
    // another test trying the same name at the same moment would hold.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString device = dir.filePath(QStringLiteral("ttyNoSuchBoard"));
    BoardLink link;
    const BoardLink::OpenResult result = link.open(device);
    QVERIFY(!result.opened);
    QVERIFY(!link.isOpen());
    QCOMPARE(result.explanation(), QStringList("Powod: " + device + ": No such file or directory"));
}

void TestBoardLink::deviceLoss()
{
    BoardEmulator board;
    QVERIFY(board.start());
    BoardLink link;
    QSignalSpy lost(&link, &BoardLink::deviceLost);
    QVERIFY(link.open(board.portName()).opened);

    board.vanish();
    QVERIFY(lost.wait(5000));
    QVERIFY(!link.isOpen());
    QCOMPARE(link.measure(), QByteArray());
    QCOMPARE(lost.count(), 1);
}

QTEST_GUILESS_MAIN(TestBoardLink)
#include "tst_boardlink.moc"
