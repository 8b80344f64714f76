// SPDX-License-Identifier: MIT
#include "protocol.h"

#include <QTest>

// Checks the protocol's frame building, checksum and decoding against known values. The CRC table
// and its check value are tested on their own, while the table-driven tests run frames through
// request building, reply checking and the sorting of measurement faults. Each _data slot fills
// the columns that the slot of the same name fetches, so column names and types have to agree in
// both. The tests share no state and can run in any order.
class TestProtocol : public QObject
{
    Q_OBJECT

private slots:
    void tableMatchesPolynomial();
    void checkValue();
    void requests_data();
    void requests();
    void replyTest_data();
    void replyTest();
    void decoding();
    void measurementFault_data();
    void measurementFault();
};

// Registers the enum with Qt's meta-type system, through which measurementFault_data passes its
// expected value to measurementFault.
Q_DECLARE_METATYPE(protocol::ReplyFault)

static QByteArray hex(const char *text)
{
    // fromHex skips characters that are not hex digits, so a mistyped digit shortens the frame
    // instead of raising an error.
    return QByteArray::fromHex(text);
}

void TestProtocol::tableMatchesPolynomial()
{
    for (int i = 0; i < 256; ++i) {
        unsigned char crc = i;
        // Eight shifts per index, with 0x8C folded in whenever a 1 drops out: index 1 goes through
        // 0x8C, 0x46, 0x23, 0x9D, 0xC2, 0x61 and 0xBC to 0x5E.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0x8C : crc >> 1;
        QCOMPARE(Tablica_CRC[i], crc);
    }
}

void TestProtocol::checkValue()
{
    QCOMPARE(protocol::crc8("123456789"), 0xA1);
}

void TestProtocol::requests_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("argument");
    QTest::addColumn<QByteArray>("frame");
    QTest::newRow("init") << int(CMD_INIT) << 0 << hex("550B0023");
    QTest::newRow("measure") << int(CMD_MEASURE) << 0 << hex("550C004D");
    QTest::newRow("servo 0") << int(CMD_SERVO) << 0 << hex("550A00E7");
    QTest::newRow("servo 90") << int(CMD_SERVO) << 90 << hex("550A5A42");
    QTest::newRow("servo 180") << int(CMD_SERVO) << 180 << hex("550AB4B4");
}

void TestProtocol::requests()
{
    QFETCH(int, command);
    QFETCH(int, argument);
    QFETCH(QByteArray, frame);
    QCOMPARE(protocol::request(command, argument), frame);
}

void TestProtocol::replyTest_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("passes");
    QTest::addColumn<int>("status");

    QTest::newRow("init 1.2") << hex("551B000100021B") << true << 0x1B;
    QTest::newRow("servo zero payload") << hex("551A00000000C1") << true << 0x1A;
    QTest::newRow("lead byte ignored") << hex("001A00000000C1") << true << 0x1A;
    QTest::newRow("lead byte 0xFF") << hex("FF1A00000000C1") << true << 0x1A;
    QTest::newRow("crc one bit off") << hex("551A00000000C0") << false << 0x1A;
    QTest::newRow("payload one bit off") << hex("551A00000100C1") << false << 0x1A;
    QTest::newRow("empty") << QByteArray() << true << 0;
    QTest::newRow("one byte") << hex("55") << true << 0;
    QTest::newRow("two bytes, status 0") << hex("5500") << true << 0;
    // Everything after 0x1A reads as 0, and the CRC of 1A 00 00 00 00 is 0xC1 as in the servo row,
    // so the missing checksum, read as 0, does not match.
    QTest::newRow("two bytes, status 1A") << hex("551A") << false << 0x1A;
    // Six bytes: the missing checksum reads as 0.
    QTest::newRow("six bytes, crc 0") << hex("550000000000") << true << 0;
    QTest::newRow("six bytes, crc not 0") << hex("551A00000000") << false << 0x1A;
    QTest::newRow("retry") << protocol::reply(ST_RETRY) << true << int(ST_RETRY);
}

void TestProtocol::replyTest()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, passes);
    QFETCH(int, status);
    QCOMPARE(protocol::checksumOk(reply), passes);
    QCOMPARE(int(protocol::status(reply)), status);
}

void TestProtocol::decoding()
{
    const QByteArray version = protocol::initReply(0xC8, 0x07);
    QVERIFY(protocol::checksumOk(version));
    // 0xC8 is above 127, so this also shows that the byte is read as unsigned: as a signed one it
    // would come out as -56.
    QCOMPARE(protocol::versionMajor(version), 200);
    QCOMPARE(protocol::versionMinor(version), 7);

    const QByteArray ranges = protocol::measureReply(65535, 0x1234);
    QCOMPARE(protocol::leftRange(ranges), 65535);
    QCOMPARE(protocol::rightRange(ranges), 0x1234);
    // Missing bytes count as 0: only the left high byte is here.
    QCOMPARE(protocol::leftRange(hex("550C01")), 256);
    QCOMPARE(protocol::rightRange(hex("550C01")), 0);
}

void TestProtocol::measurementFault_data()
{
    using Fault = protocol::ReplyFault;
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("moreWaiting");
    QTest::addColumn<Fault>("fault");

    const QByteArray good = protocol::measureReply(3000, 4000);
    QByteArray flipped = good;
    // Byte 3 is the low byte of the left range, so 3000 (0x0BB8) would read as a plausible 3004;
    // only the checksum gives it away.
    flipped[3] = char(flipped.at(3) ^ 0x04);
    QTest::newRow("well formed") << good << false << Fault::None;
    QTest::newRow("six bytes") << good.left(6) << false << Fault::Short;
    // Seven bytes long, so it is not Short, and with more bytes waiting: the wrong first byte has
    // to be reported ahead of ExtraBytes.
    QTest::newRow("stray bytes before it")
        << hex("00FF1A") + good.left(4) << true << Fault::NoStartByte;
    QTest::newRow("a payload bit flipped") << flipped << false << Fault::BadChecksum;
    QTest::newRow("a late servo acknowledgement")
        << protocol::reply(ST_SERVO_OK) << false << Fault::UnexpectedStatus;
    QTest::newRow("more bytes behind it") << good << true << Fault::ExtraBytes;
}

void TestProtocol::measurementFault()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, moreWaiting);
    QFETCH(protocol::ReplyFault, fault);
    QCOMPARE(protocol::measurementFault(reply, CMD_MEASURE, moreWaiting), fault);
    QVERIFY(protocol::ownMeasurementStatus(CMD_MEASURE));
    for (const unsigned char other : {ST_SERVO_OK, ST_INIT_OK, ST_RETRY})
        QVERIFY(!protocol::ownMeasurementStatus(other));
}

QTEST_APPLESS_MAIN(TestProtocol)
#include "tst_protocol.moc"
