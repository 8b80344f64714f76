// SPDX-License-Identifier: MIT
// docs/protocol.md against the code: every claim in it is rebuilt here from
// the program's constants and behaviour, and no number may stand in it
// without a claim that covers it.
#include "boardemulator.h"
#include "boardlink.h"
#include "measurementcheck.h"
#include "protocol.h"
#include "scene.h"
#include "shotcontroller.h"
#include "viewscale.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Rebuilds the sentences and table rows of the protocol document from constants, source text and
// observed behaviour, then compares them with the document. The helpers turn values into the
// document's notation, claims() collects the results, and the test class looks each one up and
// afterwards checks that no digit remains once they are removed. A fact that cannot be established
// becomes an empty text, -1 or another value meant not to match, so it surfaces as a failed claim.
// The same goes for files: readText gives an empty string for one that cannot be opened.
// initTestCase has to load the document before the other slots use it.
QString readText(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Whitespace folded, so that a claim may wrap anywhere in the document.
QString folded(const QString &text)
{
    // Only the document is folded, not the claims, so a claim text has to be written with single
    // spaces and no line breaks.
    return text.simplified();
}

QString hex(unsigned value)
{
    // toUpper also raises the prefix, hence the last step: 26 becomes 0x1a, 0X1A and then 0x1A. A
    // -1 from a failed lookup arrives as unsigned and prints as 0xFFFFFFFF.
    return QStringLiteral("0x%1").arg(value, 2, 16, QLatin1Char('0')).toUpper().replace("0X", "0x");
}

QString bytes(const QByteArray &frame)
{
    // The backticks are part of the result because the document sets frames as code: the request
    // for 90 degrees gives `55 0A 5A 42`.
    return QStringLiteral("`%1`").arg(QString::fromLatin1(frame.toHex(' ').toUpper()));
}

// The value a `constexpr int Name = value;` in a source file gives.
int sourceConstant(const QString &fileName, const QString &name)
{
    // The declaration must have exactly this spacing and a plain decimal value. A hexadecimal
    // number or an expression does not match and yields -1, which then lands in the claim's text.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("constexpr int %1 = (\\d+);").arg(name))
            .match(readText(fileName));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// A firmware header's #define NAME VALUE, decimal or hexadecimal.
int firmwareConstant(const char *header, const QString &name)
{
    // The optional u accepts an unsigned suffix, and the word boundary rejects a value that runs
    // on into other letters, so 100L yields -1 and not 100.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("#define %1 (0x[0-9A-Fa-f]+|\\d+)u?\\b").arg(name))
            .match(
                readText(QStringLiteral(FIRMWARE_DIR) + QLatin1Char('/') + QLatin1String(header)));
    // Base 0 lets the prefix decide, so 0x10 reads as 16 and 10 as 10; a decimal-looking value
    // with a leading zero would be read as octal.
    return match.hasMatch() ? match.captured(1).toInt(nullptr, 0) : -1;
}

QString restartFlags()
{
    QStringList flags;
    // The order of the pairs and the wording of the meanings have to follow the document, since
    // the joined list is looked up as one string. Only the numbers come from the firmware header.
    for (const auto &[name, meaning] :
         {std::pair("RESTART_POWER_ON", "power on"), std::pair("RESTART_EXTERNAL", "the reset pin"),
          std::pair("RESTART_BROWN_OUT", "brown-out"),
          std::pair("RESTART_WATCHDOG", "the watchdog")})
        flags << hex(firmwareConstant("frames.h", QLatin1String(name))) + QLatin1Char(' ') +
                     QLatin1String(meaning);
    return flags.join(QStringLiteral(", "));
}

// The CRC-8 table of a reflected polynomial, computed bit by bit.
QByteArray crcTable(unsigned char polynomial)
{
    // Sized in full beforehand, because the loop assigns by index and does not append.
    QByteArray table(256, 0);
    for (int i = 0; i < 256; ++i) {
        unsigned char crc = i;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ polynomial : crc >> 1;
        table[i] = char(crc);
    }
    return table;
}

// x^8 + ... + 1 for a reflected 8-bit polynomial.
QString polynomialText(unsigned char reflected)
{
    // The x^8 term is implicit in an 8-bit polynomial, so it is put in by hand.
    QStringList terms{QStringLiteral("x^8")};
    // Reflected means that bit 0 stands for x^7 and bit 7 for 1. In 0x8C bits 2, 3 and 7 are set,
    // which gives x^8 + x^5 + x^4 + 1.
    for (int power = 7; power >= 1; --power)
        if (reflected & (1 << (7 - power)))
            terms << QStringLiteral("x^%1").arg(power);
    if (reflected & 0x80)
        terms << QStringLiteral("1");
    return terms.join(QStringLiteral(" + "));
}

// The reply bytes a protocol function reads: those whose change changes its result.
template <typename Read> QList<int> bytesRead(Read read)
{
    QList<int> indices;
    // The values only need to be valid input for the reader; the checksum is right here, so
    // checksumOk starts from true and turns false when a byte it covers changes.
    const QByteArray base = protocol::reply(0x42, 1, 2, 3, 4);
    for (int i = 0; i < protocol::ReplySize; ++i) {
        QByteArray changed = base;
        // XOR with a nonzero value guarantees a different byte. One byte changes at a time,
        // starting from a fresh copy, so a differing result can only come from index i.
        changed[i] = char(changed.at(i) ^ 0x5A);
        if (read(changed) != read(base))
            indices << i;
    }
    return indices;
}

// The line settings BoardLink opens a device with, as the device sees them.
QString lineSettings()
{
    int master = -1;
    int slave = -1;
    char name[128];
    // A pseudo-terminal stands in for the serial device: the link opens the slave by name while
    // this function keeps its own descriptor to the same slave for reading the settings.
    if (::openpty(&master, &slave, name, nullptr, nullptr) < 0)
        return {};
    BoardLink link;
    termios settings{};
    const bool opened = link.open(QString::fromLocal8Bit(name)).opened;
    ::tcgetattr(slave, &settings);
    // Closed only after tcgetattr has run, so the settings are those in force while the link holds
    // the device, whatever closing does to them.
    link.close();
    ::close(slave);
    ::close(master);
    // The speed is written out in the text below, so any other speed has to be turned into an
    // empty claim here.
    if (!opened || cfgetospeed(&settings) != B57600)
        return {};
    // CSIZE masks the character size field; any size other than eight bits shows as 0 and makes
    // the claim fail.
    const int dataBits = (settings.c_cflag & CSIZE) == CS8 ? 8 : 0;
    const bool parity = settings.c_cflag & PARENB;
    const int stopBits = settings.c_cflag & CSTOPB ? 2 : 1;
    // Covers both kinds: RTS/CTS in the control flags and XON/XOFF, in either direction, in the
    // input flags.
    const bool flowControl = (settings.c_cflag & CRTSCTS) || (settings.c_iflag & (IXON | IXOFF));
    return QStringLiteral("57600 baud, %1 data bits, %2, %3 stop bit, %4")
        .arg(dataBits)
        .arg(parity ? "parity" : "no parity")
        .arg(stopBits)
        .arg(flowControl ? "flow control" : "no flow control");
}

// Requests the link sends in one acknowledged exchange with a board that
// always asks again.
int requestsInExchange()
{
    BoardEmulator board;
    // Set before the link sends anything, so that no request gets a real acknowledgement and the
    // link goes on to its limit.
    board.setFault(BoardEmulator::Fault::Retry);
    BoardLink link;
    if (!board.start() || !link.open(board.portName()).opened)
        return -1;
    link.moveServo(90);
    // Counts what the board received by the time moveServo returns, so it relies on that call
    // finishing the whole exchange first.
    return int(board.requests().size());
}

// One passage of the document, with the name that labels its test row. An empty text means the
// fact did not hold or could not be measured; claimHolds fails on it and everyNumberIsClaimed
// skips it.
struct Claim
{
    const char *name;
    QString text;
};

// Runs twice, once for the rows of claimHolds and once for everyNumberIsClaimed, and each run
// opens a pseudo-terminal and an emulated board again. Both runs have to give the same texts.
QList<Claim> claims()
{
    const QString linkSource = QStringLiteral(BOARDLINK_SOURCE);
    const int attempts = sourceConstant(linkSource, "ReadAttempts");
    const int attemptMs = sourceConstant(linkSource, "ReadTimeoutMs");
    const QRegularExpressionMatch maxAngle =
        QRegularExpression(QStringLiteral("#define SERVO_MAX_ANGLE (\\d+)"))
            .match(readText(QStringLiteral(FIRMWARE_SERVO_HEADER)));

    unsigned char polynomial = 0x8C;
    // All 256 entries must agree before 0x8C is claimed; otherwise the polynomial becomes 0 and
    // its text shrinks to x^8 with 0x00, which fails the claim.
    if (crcTable(polynomial) != QByteArray(reinterpret_cast<const char *>(Tablica_CRC), 256))
        polynomial = 0;

    // One count of a 16 MHz timer with prescaler 8, and sound out and back.
    const double countUs = 8.0 / 16;
    // Metres per second, despite the ending of the name.
    const double soundMs = 340;
    // Microseconds times metres per second give micrometres: 0.5 x 340 = 170 for the way out and
    // back, so 85 per count one way. If the constant differs, the whole unit claim is left empty.
    const bool unitHolds = qFuzzyCompare(countUs * soundMs / 2, double(MicrometresPerCount));

    const Scene room = Scene::defaultRoom();
    const int ahead = room.ranges(90).first;
    // All fields hold 0x42, so a leading FRAME_START can only have been put there by reply()
    // itself.
    const QByteArray probe = protocol::reply(0x42, 0x42, 0x42, 0x42, 0x42);
    BoardLink closed;
    // The link was never opened; the call serves only to make it build the handshake request,
    // whose argument is then read from lastRequest.
    closed.initialise();
    const int initArgument = quint8(closed.lastRequest().at(2));
    // Command and argument differ from each other and from the start byte, so indexOf finds their
    // positions without ambiguity: 55 0A 5A 42 gives 1 and 2.
    const QByteArray request = protocol::request(CMD_SERVO, 90);
    const auto requestChecksum = [](const QByteArray &frame) {
        // The cast matters where char is signed: a checksum of 0x80 or more would otherwise be
        // negative and never equal the unsigned CRC.
        return protocol::crc8(QByteArrayView(frame).sliced(1, 2)) == quint8(frame.at(3));
    };
    // The second condition swaps command and argument and expects another checksum, which shows
    // that the order of the two bytes counts as well as their values.
    const bool requestCoversOneTwo =
        requestChecksum(protocol::request(0x12, 0x34)) &&
        protocol::request(0x12, 0x34).at(3) != protocol::request(0x34, 0x12).at(3);
    // Gives 1 to 6: the leading byte is not covered, and the checksum byte itself is. The reply
    // checksum claim therefore takes the last but one entry, 5, as the end of the covered range.
    const QList<int> checked =
        bytesRead([](const QByteArray &r) { return protocol::checksumOk(r); });
    const QList<int> major =
        bytesRead([](const QByteArray &r) { return protocol::versionMajor(r); });
    const QList<int> minor =
        bytesRead([](const QByteArray &r) { return protocol::versionMinor(r); });
    const QList<int> left = bytesRead([](const QByteArray &r) { return protocol::leftRange(r); });
    const QList<int> right = bytesRead([](const QByteArray &r) { return protocol::rightRange(r); });
    const QList<int> status = bytesRead([](const QByteArray &r) { return protocol::status(r); });
    // A payload of 1, 0, 0, 0 reads as 256 only if byte 2 is the high byte; otherwise -1 matches
    // no index and the range claim is left empty.
    const int highByte = protocol::leftRange(protocol::reply(0, 1, 0, 0, 0)) == 256 ? 2 : -1;

    // Each text must equal the document's wording, table bars included, so a change to either side
    // has to be made in both. Numbers written out here, such as the 16 MHz and the prescaler, are
    // only as good as the calculation above that uses them.
    return {
        {"line settings", lineSettings()},
        {"request size", QStringLiteral("A request is %1 bytes").arg(protocol::RequestSize)},
        {"reply size", QStringLiteral("A reply is %1 bytes").arg(protocol::ReplySize)},
        {"request byte 0",
         QStringLiteral("| 0 | start byte `FRAME_START` | %1, the character `%2` |")
             .arg(hex(FRAME_START))
             .arg(QChar(FRAME_START))},
        {"request byte 1",
         QStringLiteral("| %1 | command |").arg(request.indexOf(char(CMD_SERVO)))},
        {"request byte 2",
         QStringLiteral("| %1 | argument | the servo angle for `CMD_SERVO`, otherwise %2 |")
             .arg(request.indexOf(char(90)))
             .arg(initArgument)},
        {"request checksum", QStringLiteral("| %1 | checksum | CRC-8 of bytes 1 and 2 |")
                                 .arg(requestCoversOneTwo ? protocol::RequestSize - 1 : -1)},
        {"reply byte 0", probe.startsWith(char(FRAME_START))
                             ? QStringLiteral("| 0 | leading byte | `FRAME_START` |")
                             : QString()},
        {"reply byte 1", QStringLiteral("| %1 | status |").arg(status.value(0, -1))},
        {"reply payload",
         QStringLiteral("| %1 to %2 | payload |").arg(left.value(0)).arg(right.value(1))},
        {"reply checksum", QStringLiteral("| %1 | checksum | CRC-8 of bytes %2 to %3 |")
                               .arg(protocol::ReplySize - 1)
                               .arg(checked.value(0))
                               .arg(checked.value(checked.size() - 2))},
        {"crc name", QStringLiteral("CRC-%1/MAXIM").arg(sizeof Tablica_CRC[0] * 8)},
        {"crc family", QStringLiteral("Dallas/Maxim 1-Wire CRC")},
        {"polynomial", QStringLiteral("polynomial %1 (reflected %2)")
                           .arg(polynomialText(polynomial), hex(polynomial))},
        {"crc start",
         QStringLiteral("starting from %1, with no final XOR").arg(protocol::crc8({}))},
        {"check value", QStringLiteral("check value over the ASCII digits \"123456789\" is %1")
                            .arg(hex(protocol::crc8("123456789")))},
        {"table start", QStringLiteral("it begins %1, %2, %3, %4")
                            .arg(hex(Tablica_CRC[0]), hex(Tablica_CRC[1]), hex(Tablica_CRC[2]),
                                 hex(Tablica_CRC[3]))},
        {"servo command", QStringLiteral("| `CMD_SERVO` | %1 |").arg(hex(CMD_SERVO))},
        {"init command",
         QStringLiteral("| `CMD_INIT` | %1 | %2 |").arg(hex(CMD_INIT)).arg(initArgument)},
        {"measure command",
         QStringLiteral("| `CMD_MEASURE` | %1 | %2 |").arg(hex(CMD_MEASURE)).arg(initArgument)},
        {"version bytes", QStringLiteral("byte %1: firmware major version, byte %2: minor")
                              .arg(major.value(0))
                              .arg(minor.value(0))},
        {"range bytes",
         highByte == left.value(0)
             ? QStringLiteral("bytes %1 and %2: left raw range, bytes %3 and %4: right raw range, "
                              "high byte first")
                   .arg(left.value(0))
                   .arg(left.value(1))
                   .arg(right.value(0))
                   .arg(right.value(1))
             : QString()},
        {"servo status", QStringLiteral("| `ST_SERVO_OK` | %1 |").arg(hex(ST_SERVO_OK))},
        {"init status", QStringLiteral("| `ST_INIT_OK` | %1 |").arg(hex(ST_INIT_OK))},
        {"retry status", QStringLiteral("| `ST_RETRY` | %1 |").arg(hex(ST_RETRY))},
        {"angle clamp", QStringLiteral("an angle above %1 is taken as %1")
                            .arg(maxAngle.hasMatch() ? maxAngle.captured(1) : "")},
        {"measurement status", QStringLiteral("this firmware and `sonarboard` send %1")
                                   .arg(hex(protocol::status(protocol::measureReply(0, 0))))},
        {"handshake request",
         QStringLiteral("| handshake request | %1 |").arg(bytes(protocol::request(CMD_INIT, 0)))},
        {"servo request", QStringLiteral("| servo to 90 degrees | %1 |")
                              .arg(bytes(protocol::request(CMD_SERVO, 90)))},
        {"measurement request", QStringLiteral("| measurement request | %1 |")
                                    .arg(bytes(protocol::request(CMD_MEASURE, 0)))},
        {"handshake reply", QStringLiteral("| handshake reply, version 1.0 | %1 |")
                                .arg(bytes(protocol::initReply(1, 0)))},
        {"servo reply",
         QStringLiteral("| servo reply | %1 |").arg(bytes(protocol::reply(ST_SERVO_OK)))},
        {"retry reply", QStringLiteral("| retry | %1 |").arg(bytes(protocol::reply(ST_RETRY)))},
        {"measurement reply", QStringLiteral("| measurement, both %1 (%2 m) | %3 |")
                                  .arg(ahead)
                                  .arg(ahead * MmPerCount / 1000, 0, 'f', 1)
                                  .arg(bytes(protocol::measureReply(ahead, ahead)))},
        {"no echo reply",
         QStringLiteral("| measurement, no echo on either side | %1 |")
             .arg(bytes(protocol::measureReply(RAW_OUT_OF_RANGE, RAW_OUT_OF_RANGE)))},
        {"count unit",
         unitHolds
             ? QStringLiteral("counted by a 16 MHz timer with prescaler 8: one count is %1 µs of "
                              "echo time, which sound at %2 m/s turns into %3 mm")
                   .arg(countUs)
                   .arg(soundMs)
                   .arg(MmPerCount)
             : QString()},
        {"range width",
         QStringLiteral("an unsigned %1-bit value")
             .arg(protocol::leftRange(protocol::reply(0, 0xFF, 0xFF)) == 0xFFFF ? 16 : 0)},
        {"no echo", QStringLiteral("\"No echo\" is exactly %1").arg(RAW_OUT_OF_RANGE)},
        {"no echo cap",
         QStringLiteral("an echo wider than %1 counts (%2 ms), or none at all, is sent as %1")
             .arg(RAW_OUT_OF_RANGE)
             .arg(RAW_OUT_OF_RANGE * countUs / 1000)},
        {"sensor spacing", QStringLiteral("%1 mm apart (%2 view units of %3 counts, %4 mm each)")
                               .arg(2 * Scene::SensorOffset, 0, 'f', 2)
                               .arg(2 * Scene::SensorOffset / MmPerViewUnit)
                               .arg(CountsPerViewUnit)
                               .arg(MmPerViewUnit)},
        {"reply window",
         QStringLiteral(
             "at most %1 read attempts of %2 ms each: a reply must be complete within %3 ms")
             .arg(attempts)
             .arg(attemptMs)
             .arg(attempts * attemptMs)},
        {"boot wait", QStringLiteral("until it answers, the last greeting going out %1 ms after "
                                     "the open")
                          .arg(BoardLink().bootWait())},
        {"late replies",
         QStringLiteral("A reply is owed for at most %1 ms after its request, the boot wait and "
                        "one reply window")
             .arg(BoardLink::LateReplyLimitMs)},
        {"requests in an exchange",
         QStringLiteral("up to %1 requests in all").arg(requestsInExchange())},
        {"measurement check",
         QStringLiteral("Once a board has sent %1 such replies in a row on a connection")
             .arg(MeasurementCheck::RepliesToProve)},
        {"silent series",
         QStringLiteral("A series ends by itself after %1 shots in a row without a reply.")
             .arg(ShotController::SilentShotsToStop)},
        {"fragment", QStringLiteral("more than three byte times (%1 ms) late")
                         .arg(firmwareConstant("line.h", "LINE_GAP_US") / 1000.0)},
        {"requests waiting", QStringLiteral("keeps up to %1 waiting")
                                 .arg(firmwareConstant("line.h", "LINE_QUEUE") - 1)},
        {"restart bytes",
         QStringLiteral("The handshake reply's bytes %1 and %2 say why the board last started")
             .arg(bytesRead([](const QByteArray &r) { return protocol::restartFlags(r); }).value(0))
             .arg(bytesRead([](const QByteArray &r) {
                      // The position is found by probing, not written down. If no byte influenced
                      // the result, value(0) would give 0 and the sentence would name the leading
                      // byte.
                      return protocol::greetingsBefore(r);
                  }).value(0))},
        {"greetings byte", QStringLiteral("Byte %1 counts the handshake replies")
                               .arg(bytesRead([](const QByteArray &r) {
                                        // Probed again for its own sentence, so moving the counter
                                        // within the reply makes both claims fail until the
                                        // document follows.
                                        return protocol::greetingsBefore(r);
                                    }).value(0))},
        {"restart flags", restartFlags()},
        {"greetings counted", QStringLiteral("since that start, up to %1")
                                  .arg(firmwareConstant("frames.h", "GREETINGS_COUNTED"))},
        {"long move", QStringLiteral("acknowledged by this firmware %1 ms after the request")
                          .arg(firmwareConstant("servo.h", "SERVO_ACK_LIMIT_MS"))},
        {"short reply",
         QStringLiteral("| fewer than %1 bytes | judged with the missing bytes read as %2:")
             .arg(protocol::ReplySize)
             .arg(protocol::replyByte(QByteArray(), protocol::ReplySize - 1))},
    };
}

} // namespace

// Holds the document for the whole run and tests it from both sides: claimHolds finds claims the
// document lacks, everyNumberIsClaimed finds numbers the claims lack.
class tst_ProtocolDoc : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void claimHolds_data();
    void claimHolds();
    void everyNumberIsClaimed();
    void readmeLinksIt();

private:
    // Folded text, set once in initTestCase and only read afterwards; everyNumberIsClaimed cuts
    // its claims out of a copy.
    QString document;
};

void tst_ProtocolDoc::initTestCase()
{
    document = folded(readText(QStringLiteral(PROTOCOL_DOC)));
    // A failure here keeps the other tests from running. Without it an unreadable file would leave
    // no digits to find, and everyNumberIsClaimed would pass on nothing.
    QVERIFY(!document.isEmpty());
}

void tst_ProtocolDoc::claimHolds_data()
{
    QTest::addColumn<QString>("text");
    for (const Claim &claim : claims())
        QTest::newRow(claim.name) << claim.text;
}

// Each claim, rebuilt from the code, stands in the document as written.
void tst_ProtocolDoc::claimHolds()
{
    QFETCH(QString, text);
    // Needed because contains() is true for an empty string, so a claim that could not be built
    // would otherwise pass.
    QVERIFY(!text.isEmpty());
    QVERIFY2(document.contains(text), qPrintable(QStringLiteral("not in the document: ") + text));
}

// With the claims taken out, no digit is left: a number added to the document
// must come with its check.
void tst_ProtocolDoc::everyNumberIsClaimed()
{
    QString rest = document;
    // Removal follows the list order and takes out each occurrence. A text that is part of a
    // later, longer one would break that one up and leave its other numbers behind, so claims must
    // not contain one another.
    for (const Claim &claim : claims()) {
        // An empty search text matches between all characters and would scatter spaces through the
        // document, splitting the claims still to be removed.
        if (!claim.text.isEmpty())
            rest.replace(claim.text, QStringLiteral(" "));
    }
    // Up to 30 characters on either side of the digit are captured only so that the failure
    // message shows where it stands.
    const QRegularExpression number(QStringLiteral(".{0,30}\\d.{0,30}"));
    const QRegularExpressionMatch unclaimed = number.match(rest);
    QVERIFY2(!unclaimed.hasMatch(),
             qPrintable(QStringLiteral("unchecked: ") + unclaimed.captured()));
}

void tst_ProtocolDoc::readmeLinksIt()
{
    // The parentheses make this match the target of a Markdown link and not a mere mention of the
    // path.
    QVERIFY(readText(QStringLiteral(README)).contains(QStringLiteral("(docs/protocol.md)")));
}

// Provides a core application object without needing a display, which is enough for the link and
// the emulated board used by claims().
QTEST_GUILESS_MAIN(tst_ProtocolDoc)
#include "tst_protocoldoc.moc"
