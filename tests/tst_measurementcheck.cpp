// SPDX-License-Identifier: MIT
#include "measurementcheck.h"
#include "protocol.h"

#include <QTest>

// What a run of measurement replies teaches about a board, and what the last
// of them is then taken for.
class tst_MeasurementCheck : public QObject
{
    Q_OBJECT

private slots:
    void learning_data();
    void learning();
};

namespace {

// The distances 3000 and 4000 are 0x0BB8 and 0x0FA0, the same four data bytes that withStatus()
// sends, so a reply from either differs only in its status.
const QByteArray Good = protocol::measureReply(3000, 4000);

QList<QByteArray> times(int n, const QByteArray &reply)
{
    return QList<QByteArray>(n, reply);
}

QByteArray withStatus(unsigned char status)
{
    return protocol::reply(status, 0x0B, 0xB8, 0x0F, 0xA0);
}

} // namespace

void tst_MeasurementCheck::learning_data()
{
    QTest::addColumn<QList<QByteArray>>("replies");
    QTest::addColumn<bool>("checking");
    QTest::addColumn<bool>("answered"); // the last reply
    QTest::addColumn<QString>("note");

    QByteArray damaged = Good;
    // Flipping one bit after the reply was built leaves its old checksum in place, so the checksum
    // no longer matches the data.
    damaged[2] = char(damaged.at(2) ^ 0x01);
    const int proof = 8; // well-formed replies in a row that show a board fills them

    QTest::newRow("one short of showing it") << times(proof - 1, Good) << false << true << "";
    QTest::newRow("shown") << times(proof, Good) << true << true << "";
    // Seven good replies, the damaged one and seven more make 14 good in all, yet neither run
    // reaches eight.
    QTest::newRow("a damaged reply starts the count again")
        << times(proof - 1, Good) + QList<QByteArray>{damaged} + times(proof - 1, Good) << false
        << true << "";
    // The empty QByteArray stands for a reply that never came. Four good ones before it and four
    // after still add up to eight.
    QTest::newRow("a lost reply does not")
        << times(4, Good) + QList<QByteArray>{QByteArray()} + times(proof - 4, Good) << true << true
        << "";
    // All eleven replies are well formed, but the longest run with one status is the seven with
    // 0x0D, one short of proof.
    QTest::newRow("the status must stay the same")
        << times(4, Good) + times(proof - 1, withStatus(0x0D)) << false << true << "";
    // Nine replies are one more than proof asks for, so it is the status that keeps checking off,
    // not the count.
    QTest::newRow("another command's status never shows it")
        << times(proof + 1, withStatus(ST_SERVO_OK)) << false << true << "";
    QTest::newRow("unchecked, a bad checksum is taken and noted")
        << QList<QByteArray>{damaged} << false << true << "checksum mismatch";
    QTest::newRow("unchecked, a well-formed ST_RETRY is still no reply")
        << QList<QByteArray>{protocol::reply(ST_RETRY)} << false << false << "";
    QTest::newRow("checked, a damaged reply is none")
        << times(proof, Good) + QList<QByteArray>{damaged} << true << false << "bad checksum";
    QTest::newRow("checked, another status is none")
        << times(proof, Good) + QList<QByteArray>{withStatus(0x0D)} << true << false
        << "unexpected status 0x0D";
    QTest::newRow("checked, a short reply is none, as ever")
        << times(proof, Good) + QList<QByteArray>{Good.left(5)} << true << false << "";
}

void tst_MeasurementCheck::learning()
{
    QFETCH(QList<QByteArray>, replies);
    QFETCH(bool, checking);
    QFETCH(bool, answered);
    QFETCH(QString, note);

    MeasurementCheck check;
    MeasurementCheck::Verdict verdict;
    // Each turn overwrites the verdict, so the answered and note columns describe the last reply,
    // while isChecking() reflects the whole run.
    for (const QByteArray &reply : replies)
        verdict = check.take(reply, false);
    QCOMPARE(check.isChecking(), checking);
    QCOMPARE(verdict.answered, answered);
    QCOMPARE(verdict.note, note);

    // A new connection knows nothing of the board.
    check.reset();
    QVERIFY(!check.isChecking());
}

QTEST_APPLESS_MAIN(tst_MeasurementCheck)
#include "tst_measurementcheck.moc"
