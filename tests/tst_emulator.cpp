// SPDX-License-Identifier: MIT
#include "boardemulator.h"
#include "protocol.h"
#include "rawline.h"
#include "scene.h"
#include "wiretrace.h"

#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <cmath>
#include <memory>
#include <thread>
#include <unistd.h>

using Fault = BoardEmulator::Fault;
using FaultSpec = BoardEmulator::FaultSpec;

// The program's end of the line is a plain raw descriptor here, so that what
// is checked is the bytes on the wire and their timing, nothing Qt adds.
class tst_Emulator : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function, and before each row of a data-driven one, so
    // faults, seeds and request logs don't carry over from one row to the next.
    void init();
    void cleanup();

    void replies_data();
    void replies();
    void sceneGivesRanges();
    void faults_data();
    void faults();
    void dropLosesAShare();
    void sequenceFaults_data();
    void sequenceFaults();
    void bootDelayOnEveryOpen();
    void requestLogKeepsTheLatest();
    void noiseIsSeededAndSpread();
    void noisyEchoIsNeverNoEcho();
    void splitReplyArrivesInTwoParts();
    void stopIsPromptDuringLateReply();
    void injectWritesLargeBlocksWhole();
    void survivesPortReopen();
    void resetForgetsHalfRequest();
    void vanishHangsUpTheLine();

private:
    bool holdReplyBack();

    // Null between tests: init() makes a new board and cleanup() destroys it.
    std::unique_ptr<BoardEmulator> board;
    RawLine line;
};

// The expected replies in the tables are worked out from this by hand: at the resting angle of 90
// it gives 1090 and 19100, at 30 it gives 1030 and 19700. Changing the formula means changing
// those rows too.
static std::pair<int, int> rangesAt(int angle)
{
    // Both bytes of each range vary with the angle, so a swapped or dropped
    // byte shows.
    return {1000 + angle, 20000 - 10 * angle};
}

static QByteArray initRequest()
{
    return protocol::request(CMD_INIT, 0);
}

// The 3 and 7 must match the firmware version that init() gives the board.
static QByteArray normalInitReply()
{
    return protocol::initReply(3, 7);
}

// The base for most faults here: it hits one request and then lets the board answer normally.
// Tests override count where they need more: -1 keeps the fault on for good, 0 keeps it from
// striking at all.
static FaultSpec faultOnce(Fault kind)
{
    FaultSpec fault;
    fault.kind = kind;
    fault.count = 1;
    return fault;
}

void tst_Emulator::init()
{
    board = std::make_unique<BoardEmulator>();
    board->setFirmwareVersion(3, 7);
    board->setRangeModel(rangesAt);
    QVERIFY2(board->start(), qPrintable(board->errorString()));
    // The board has to be started first, since the line is opened by the port name the running
    // board reports.
    QVERIFY(line.open(board->portName()));
}

void tst_Emulator::cleanup()
{
    // The program's end is closed before the board goes, the reverse of the order in init().
    line.close();
    board.reset();
}

void tst_Emulator::replies_data()
{
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QByteArrayList>("recorded");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<int>("angle");

    const QByteArray servo0 = protocol::request(CMD_SERVO, 0);
    const QByteArray servo180 = protocol::request(CMD_SERVO, 180);
    const QByteArray measure = protocol::request(CMD_MEASURE, 0);
    const QByteArray servoOk = protocol::reply(ST_SERVO_OK);
    const QByteArray retry = protocol::reply(ST_RETRY);
    QByteArray badServo = protocol::request(CMD_SERVO, 45);
    // Flipping one bit after the request is built leaves its checksum wrong. The row then expects
    // a retry reply and a servo still at 90, not at 45.
    badServo[3] = char(badServo.at(3) ^ 0x01);
    const QByteArray unknown = protocol::request(99, 0);
    // The length is given because the first byte is zero; without it the array would end there and
    // be empty.
    const QByteArray noise("\x00\x12\xAA", 3);

    QTest::newRow("init") << initRequest() << QByteArrayList{initRequest()} << normalInitReply()
                          << 90;
    QTest::newRow("measure at rest")
        << measure << QByteArrayList{measure} << protocol::measureReply(1090, 19100) << 90;
    // Both requests go out in one write, so the board must split them itself and turn the servo
    // before it measures: 1000 + 180 = 1180 and 20000 - 1800 = 18200.
    QTest::newRow("servo 180, measure") << servo180 + measure << QByteArrayList{servo180, measure}
                                        << servoOk + protocol::measureReply(1180, 18200) << 180;
    QTest::newRow("servo 0, measure") << servo0 + measure << QByteArrayList{servo0, measure}
                                      << servoOk + protocol::measureReply(1000, 20000) << 0;
    QTest::newRow("noise before a request")
        << noise + initRequest() << QByteArrayList{initRequest()} << normalInitReply() << 90;
    // The request is logged although it is refused: the log holds what was heard, not what was
    // obeyed.
    QTest::newRow("bad checksum is not obeyed")
        << badServo << QByteArrayList{badServo} << retry << 90;
    QTest::newRow("unknown command") << unknown << QByteArrayList{unknown} << retry << 90;
}

void tst_Emulator::replies()
{
    QFETCH(QByteArray, written);
    QFETCH(QByteArrayList, recorded);
    QFETCH(QByteArray, expected);
    QFETCH(int, angle);

    QVERIFY(line.write(written));
    QCOMPARE(line.read(expected.size(), 2000), expected);
    // The read above asks for no more than the expected bytes, so a surplus reply would go
    // unnoticed without this second one, which must time out empty.
    QCOMPARE(line.read(1, 100), QByteArray());
    QCOMPARE(board->requests(), recorded);
    QCOMPARE(board->servoAngle(), angle);
    // In these rows each logged request gets exactly one reply, a refused one included; the noise
    // bytes get none.
    QCOMPARE(board->repliesSent(), recorded.size());
}

// The board measures the room it was given at the servo's angle, and keeps its
// own copy of it.
void tst_Emulator::sceneGivesRanges()
{
    Scene scene;
    QString error;
    QVERIFY(scene.parse(QStringLiteral("wall -2000 1000 2000 1000\npost 300 500 40"),
                        QStringLiteral("test"), &error));
    board->setScene(scene);
    // Copied before the extra post is added, so the expected ranges come from the scene as it was
    // handed over. A board that merely referred to the caller's scene would see the new post.
    const Scene given = scene;
    scene.addPost({0, 100}, 50);

    for (const int angle : {45, 60, 90}) {
        const QByteArray servo = protocol::request(CMD_SERVO, angle);
        const auto [left, right] = given.ranges(angle);
        QVERIFY(line.write(servo + protocol::request(CMD_MEASURE, 0)));
        QCOMPARE(line.read(2 * protocol::ReplySize, 2000),
                 protocol::reply(ST_SERVO_OK) + protocol::measureReply(left, right));
    }
    // Guards the loop above: if the scene looked the same from these angles, a board that ignored
    // its servo could pass.
    QVERIFY(given.ranges(45) != given.ranges(90));
}

void tst_Emulator::faults_data()
{
    QTest::addColumn<FaultSpec>("fault");
    QTest::addColumn<int>("requestCount");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<int>("replyCount");
    QTest::addColumn<int>("minMs");

    const QByteArray normal = normalInitReply();
    const QByteArray retry = protocol::reply(ST_RETRY);
    QByteArray corrupted = normal;
    // The fault is expected to flip the lowest bit of the reply's last byte and leave the rest as
    // it was.
    corrupted[6] = char(corrupted.at(6) ^ 0x01);

    FaultSpec retryTwice = faultOnce(Fault::Retry);
    retryTwice.count = 2;
    FaultSpec retryAlways = faultOnce(Fault::Retry);
    // With no limit on the count, all three requests of its row get a retry and no normal reply
    // follows.
    retryAlways.count = -1;
    FaultSpec retryNever = faultOnce(Fault::Retry);
    retryNever.count = 0;
    FaultSpec split = faultOnce(Fault::Split);
    split.pauseMs = 150;
    FaultSpec late = faultOnce(Fault::Late);
    late.delayMs = 200;
    const FaultSpec garbage = faultOnce(Fault::Garbage);
    // Well formed, but not what an INIT is answered with.
    FaultSpec fixed = faultOnce(Fault::Fixed);
    fixed.frame = protocol::reply(ST_SERVO_OK);
    FaultSpec dropOnce = faultOnce(Fault::Drop);
    // At 100 and 0 percent the outcome doesn't depend on chance, so these two rows can expect
    // exact bytes. The shares in between are left to dropLosesAShare().
    dropOnce.dropPercent = 100;
    FaultSpec dropNever = faultOnce(Fault::Drop);
    dropNever.count = -1;
    dropNever.dropPercent = 0;

    // Two requests but one reply: the swallowed one is logged as a request and not counted as
    // sent.
    QTest::newRow("silent") << faultOnce(Fault::Silent) << 2 << normal << 1 << 0;
    QTest::newRow("retry") << faultOnce(Fault::Retry) << 2 << retry + normal << 2 << 0;
    QTest::newRow("retry twice") << retryTwice << 3 << retry + retry + normal << 3 << 0;
    QTest::newRow("retry always") << retryAlways << 3 << retry + retry + retry << 3 << 0;
    QTest::newRow("count 0") << retryNever << 1 << normal << 1 << 0;
    QTest::newRow("bad checksum") << faultOnce(Fault::BadChecksum) << 2 << corrupted + normal << 2
                                  << 0;
    // The stray bytes come ahead of the first reply, which still follows whole. They don't count
    // as a reply themselves, hence 2 and not 3.
    QTest::newRow("garbage") << garbage << 2 << garbage.garbage + normal + normal << 2 << 0;
    QTest::newRow("split") << split << 2 << normal + normal << 2 << 150;
    QTest::newRow("late") << late << 2 << normal + normal << 2 << 200;
    QTest::newRow("fixed") << fixed << 2 << fixed.frame + normal << 2 << 0;
    QTest::newRow("drop, certain") << dropOnce << 2 << normal << 1 << 0;
    QTest::newRow("drop, never") << dropNever << 2 << normal + normal << 2 << 0;
}

void tst_Emulator::faults()
{
    QFETCH(FaultSpec, fault);
    QFETCH(int, requestCount);
    QFETCH(QByteArray, expected);
    QFETCH(int, replyCount);
    QFETCH(int, minMs);

    board->setFault(fault);
    QElapsedTimer timer;
    timer.start();
    // All requests go in one write after the timer starts, so the elapsed time covers the whole
    // pause or delay and minMs is a true lower bound.
    QVERIFY(line.write(initRequest().repeated(requestCount)));
    QCOMPARE(line.read(expected.size(), 3000), expected);
    QVERIFY(timer.elapsed() >= minMs);
    QCOMPARE(line.read(1, 100), QByteArray());
    QCOMPARE(board->requests().size(), requestCount);
    QCOMPARE(board->repliesSent(), replyCount);
}

void tst_Emulator::dropLosesAShare()
{
    FaultSpec drop = faultOnce(Fault::Drop);
    drop.count = -1;
    drop.dropPercent = 50;
    board->setFault(drop);
    const int sent = 200;
    QVERIFY(line.write(initRequest().repeated(sent)));
    QVERIFY(board->waitForRequests(sent, 3000));

    // How many replies survive isn't known beforehand, so this asks for all 200 and lets the
    // timeout end the read.
    const QByteArray received = line.read(sent * protocol::ReplySize, 300);
    const int replies = int(received.size() / protocol::ReplySize);
    // The division above rounds down, so a reply cut short would leave extra bytes in received and
    // fail here.
    QCOMPARE(received, normalInitReply().repeated(replies));
    QCOMPARE(board->repliesSent(), replies);
    // Fifty in a hundred; these bounds fail by chance far less than once in 10^12 runs.
    QVERIFY2(replies > 40 && replies < 160, qPrintable(QString::number(replies)));
}

void tst_Emulator::sequenceFaults_data()
{
    QTest::addColumn<FaultSpec>("fault");
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray init = initRequest();
    const QByteArray servo = protocol::request(CMD_SERVO, 30);
    const QByteArray measure = protocol::request(CMD_MEASURE, 0);
    const QByteArray initOk = normalInitReply();
    const QByteArray servoOk = protocol::reply(ST_SERVO_OK);
    // The ranges at 30 degrees, where the servo request above sends the servo: 1000 + 30 and 20000
    // - 300.
    const QByteArray ranges = protocol::measureReply(1030, 19700);
    const QByteArray look = servo + measure;

    FaultSpec flip = faultOnce(Fault::FlipBit);
    flip.count = -1;
    flip.every = 2;
    QByteArray flipped = initOk;
    // The bit and byte that the fault flips when the spec names neither.
    flipped[3] = char(flipped.at(3) ^ 0x20);
    FaultSpec flipLate = flip;
    flipLate.after = 1;
    // The count limits the requests the fault covers, not the flips. Of five requests the first is
    // passed over, the second and third are covered, and of those two the second is flipped. The
    // fifth, also an even step on, comes clean because the count is used up.
    flipLate.count = 2;

    FaultSpec unchecked = faultOnce(Fault::NoChecksum);
    unchecked.count = -1;
    QByteArray blank = ranges;
    // A measurement reply under this fault keeps its ranges but has bytes 1 and 6 zeroed.
    blank[1] = 0;
    blank[6] = 0;
    FaultSpec uncheckedOnce = unchecked;
    uncheckedOnce.count = 1;

    FaultSpec silentAfter = faultOnce(Fault::Silent);
    silentAfter.count = -1;
    silentAfter.after = 2;

    FaultSpec stray = faultOnce(Fault::Garbage);
    stray.count = -1;
    stray.garbage = QByteArray("\x01\x02\x03", 3);

    FaultSpec dropServo = faultOnce(Fault::Drop);
    dropServo.count = -1;
    dropServo.dropPercent = 100;
    // Tied to one command, the fault leaves other requests alone, and they don't use up its count
    // either.
    dropServo.command = CMD_SERVO;
    FaultSpec dropServoOnce = dropServo;
    dropServoOnce.count = 1;

    QTest::newRow("flip every 2nd")
        << flip << init.repeated(4) << initOk + flipped + initOk + flipped;
    QTest::newRow("flip after 1, twice")
        << flipLate << init.repeated(5) << initOk + initOk + flipped + initOk + initOk;
    QTest::newRow("no checksum on measurements only")
        << unchecked << init + look + look << initOk + servoOk + blank + servoOk + blank;
    // The servo reply goes out before the first measurement, yet that measurement is still
    // blanked: a reply the fault doesn't apply to leaves the count at 1.
    QTest::newRow("no checksum, count 1 counts measurements")
        << uncheckedOnce << look + look << servoOk + blank + servoOk + ranges;
    // Four requests are sent. INIT and the servo request are answered; the measurement and the
    // second INIT are not.
    QTest::newRow("silent after 2") << silentAfter << init + look + init << initOk + servoOk;
    QTest::newRow("stray bytes") << stray << init + look
                                 << stray.garbage + initOk + stray.garbage + servoOk +
                                        stray.garbage + ranges;
    // Losing the acknowledgement doesn't stop the servo: the measurements read 1030 and 19700, the
    // ranges at 30 degrees, not those at rest.
    QTest::newRow("every servo ack lost")
        << dropServo << init + look + look << initOk + ranges + ranges;
    QTest::newRow("first servo ack lost")
        << dropServoOnce << look + look << ranges + servoOk + ranges;
}

// Faults that depend on the requests before: which ones, in what order.
void tst_Emulator::sequenceFaults()
{
    QFETCH(FaultSpec, fault);
    QFETCH(QByteArray, written);
    QFETCH(QByteArray, expected);

    board->setFault(fault);
    const int requests = int(written.size() / protocol::RequestSize);
    QVERIFY(line.write(written));
    // Some of the requests may go unanswered, so the replies can't tell when the board is through;
    // its count of requests heard can.
    QVERIFY(board->waitForRequests(requests, 3000));
    QCOMPARE(line.read(expected.size(), 3000), expected);
    QCOMPARE(line.read(1, 100), QByteArray());
}

// The board hears nothing for the delay after each open, then answers every
// request it heard; those sent while it booted are not among them.
void tst_Emulator::bootDelayOnEveryOpen()
{
    const int delayMs = 400;
    board->setBootDelay(delayMs);
    for (int open = 0; open < 2; ++open) {
        // Cleared for each pass, so that the log can be compared with the replies to this open
        // alone.
        board->clearRequests();
        QElapsedTimer timer;
        QVERIFY(line.open(board->portName()));
        timer.start();
        QByteArray replies;
        int sent = 0;
        // Requests go out about every 50 ms until one is answered, so some 8 of them fall within
        // the 400 ms of the boot.
        while (replies.isEmpty() && timer.elapsed() < 5000) {
            QVERIFY(line.write(initRequest()));
            ++sent;
            replies = line.read(protocol::ReplySize, 50);
        }
        QVERIFY2(timer.elapsed() >= delayMs, qPrintable(QString::number(timer.elapsed())));
        // More than one request may have been heard by the time the first reply came; this
        // collects the remaining replies so that the counts below agree.
        replies += line.read(sent * protocol::ReplySize, 200);
        const int answered = int(replies.size() / protocol::ReplySize);
        QCOMPARE(replies, normalInitReply().repeated(answered));
        // At least one request must have been lost to the boot, or the delay was not in effect.
        QVERIFY(answered < sent);
        QCOMPARE(board->requests().size(), answered);
    }
}

// A board left answering keeps only its latest requests, but counts them all.
void tst_Emulator::requestLogKeepsTheLatest()
{
    const int sent = BoardEmulator::RequestsKept + 10;
    QByteArray written;
    for (int i = 0; i < sent; ++i)
        written += protocol::request(CMD_SERVO, i % 181);
    // Returns a bool because QVERIFY, which leaves with a plain return, can't be used in a lambda
    // that yields a value.
    const auto exchanged = [&](const QByteArray &bytes) {
        if (!line.write(bytes))
            return false;
        return line.read(int(bytes.size() / protocol::RequestSize * protocol::ReplySize), 10000)
                   .size() == bytes.size() / protocol::RequestSize * protocol::ReplySize;
    };
    // In blocks, so that the replies never fill the line while we write.
    for (qsizetype at = 0; at < written.size(); at += 1024)
        QVERIFY(exchanged(written.mid(at, 1024)));

    QVERIFY(board->waitForRequests(sent, 5000));
    QCOMPARE(board->requestCount(), sent);
    const QList<QByteArray> kept = board->requests();
    QCOMPARE(kept.size(), BoardEmulator::RequestsKept);
    // Ten more were sent than are kept, so numbers 0 to 9 have dropped out and number 10 is the
    // oldest left.
    QCOMPARE(kept.first(), protocol::request(CMD_SERVO, 10 % 181));
    QCOMPARE(kept.last(), protocol::request(CMD_SERVO, (sent - 1) % 181));
    board->clearRequests();
    QCOMPARE(board->requestCount(), 0);
    // After clearing, the wait starts from zero again and must time out; earlier requests don't
    // satisfy it.
    QVERIFY(!board->waitForRequests(1, 10));
}

void tst_Emulator::noiseIsSeededAndSpread()
{
    const double spreadMm = 3;
    const QByteArray look = protocol::request(CMD_SERVO, 90) + protocol::request(CMD_MEASURE, 0);
    // The right side has no echo, and lefts() checks that noise leaves that value untouched.
    board->setRangeModel([](int) { return std::pair(10000, RAW_OUT_OF_RANGE); });
    const auto lefts = [&](quint32 seed) {
        board->setRangeNoise(spreadMm);
        // Setting the seed restarts the noise, so a second run with 7 on the same board must
        // repeat the first value for value.
        board->setSeed(seed);
        QList<int> values;
        for (int shot = 0; shot < 400; ++shot) {
            line.write(look);
            // Skips the 7 bytes of the servo's acknowledgement, leaving the measurement reply.
            const QByteArray reply = line.read(2 * protocol::ReplySize, 2000).mid(7);
            if (protocol::rightRange(reply) != RAW_OUT_OF_RANGE || !protocol::checksumOk(reply))
                return QList<int>();
            values << protocol::leftRange(reply);
        }
        return values;
    };
    const QList<int> first = lefts(7);
    // lefts() gives an empty list when a reply is wrong, so this must hold before the values are
    // compared or averaged.
    QCOMPARE(first.size(), 400);
    QCOMPARE(lefts(7), first);
    QVERIFY(lefts(8) != first);

    double sum = 0;
    double squares = 0;
    for (const int value : first) {
        sum += value - 10000;
        squares += double(value - 10000) * (value - 10000);
    }
    const double mean = sum / first.size();
    // The ranges are raw counts and the noise is set in millimetres; 0.085 converts between them.
    // A spread of 3 mm is thus about 35 counts, and the check below accepts 2.55 to 3.45 mm. As
    // the seed is fixed, the same draws come on each run.
    const double spread = std::sqrt(squares / first.size() - mean * mean) * 0.085;
    // 400 draws: the spread is within 15 % of the true one far more often than not.
    QVERIFY2(spread > 0.85 * spreadMm && spread < 1.15 * spreadMm,
             qPrintable(QString::number(spread)));
    // The noise must not shift the range: the mean of 400 draws at 3 mm strays by about 3 / 20 =
    // 0.15 mm, well inside the 1 mm allowed.
    QVERIFY2(std::abs(mean * 0.085) < 1, qPrintable(QString::number(mean)));
}

// An echo just short of the range's end, with noise reaching well past it,
// reads at most 19999, never 20000, the board's "no echo", nor beyond.
void tst_Emulator::noisyEchoIsNeverNoEcho()
{
    board->setRangeModel([](int) { return std::pair(19990, RAW_OUT_OF_RANGE); });
    // 50 mm is nearly 600 counts, while the echo lies 10 counts short of 20000, so close to half
    // the draws would pass the end if they were not held back.
    board->setRangeNoise(50);
    board->setSeed(7);
    QList<int> lefts;
    for (int shot = 0; shot < 100; ++shot) {
        QVERIFY(line.write(protocol::request(CMD_MEASURE, 0)));
        const QByteArray reply = line.read(protocol::ReplySize, 2000);
        QCOMPARE(reply.size(), protocol::ReplySize);
        QCOMPARE(protocol::rightRange(reply), 20000);
        lefts << protocol::leftRange(reply);
    }
    QCOMPARE(*std::max_element(lefts.begin(), lefts.end()), 19999);
    // Shows that the noise was really applied, and downwards too; a board that simply reported
    // 19999 would fail here.
    QVERIFY(*std::min_element(lefts.begin(), lefts.end()) < 19990);
}

void tst_Emulator::splitReplyArrivesInTwoParts()
{
    FaultSpec split = faultOnce(Fault::Split);
    split.splitAt = 2;
    split.pauseMs = 300;
    board->setFault(split);
    const QByteArray reply = normalInitReply();

    QElapsedTimer timer;
    timer.start();
    QVERIFY(line.write(initRequest()));
    // The 150 ms wait is half the pause, so it ends with the first two bytes in hand and the rest
    // still held back.
    QCOMPARE(line.read(reply.size(), 150), reply.left(2));
    // A reply counts as sent once its last part is written, not at its first byte.
    QCOMPARE(board->repliesSent(), 0);
    QCOMPARE(line.read(reply.size() - 2, 2000), reply.mid(2));
    QVERIFY(timer.elapsed() >= 300);
    // Waits instead of comparing at once, since the last bytes can be read here before the board
    // has raised its count.
    QVERIFY(board->waitForReplies(1, 1000));
}

// Leaves the emulator sleeping on a reply due only in 10 s.
bool tst_Emulator::holdReplyBack()
{
    FaultSpec late = faultOnce(Fault::Late);
    late.delayMs = 10000;
    board->setFault(late);
    // Waiting for the request to be logged matters: without it the caller could stop the board
    // before it had a reply to hold back.
    return line.write(initRequest()) && board->waitForRequests(1, 2000);
}

void tst_Emulator::stopIsPromptDuringLateReply()
{
    QVERIFY(holdReplyBack());

    QElapsedTimer timer;
    timer.start();
    board->stop();
    // Far below the 10 s the reply is held for, so a stop that sat out the delay would fail.
    QVERIFY(timer.elapsed() < 1000);
    QVERIFY(!board->isRunning());
    QCOMPARE(board->repliesSent(), 0);
}

void tst_Emulator::injectWritesLargeBlocksWhole()
{
    // Several times what the pty buffers, so that the writes come back short.
    QByteArray block(64 * 1024, Qt::Uninitialized);
    // The pattern repeats every 251 bytes, which doesn't divide a power of two: a lost or doubled
    // piece of 4096 bytes shifts what follows by 80 and shows in the comparison.
    for (int i = 0; i < block.size(); ++i)
        block[i] = char(i % 251);

    // inject() gets its own thread because it can't finish until someone drains the line, which
    // the read below does.
    std::thread writer([&] { board->inject(block); });
    const QByteArray received = line.read(block.size(), 5000);
    board->stop(); // frees a writer still blocked if the reader gave up
    // Must come before the comparison: a failing QCOMPARE returns at once, and destroying a thread
    // that is not joined ends the whole program. The writer also uses block by reference.
    writer.join();
    QCOMPARE(received, block);
}

void tst_Emulator::survivesPortReopen()
{
    QVERIFY(line.write(initRequest()));
    QCOMPARE(line.read(protocol::ReplySize, 2000), normalInitReply());
    line.close();
    // Long enough for the emulator to see the line with no program on it.
    QTest::qSleep(50);
    QVERIFY(line.open(board->portName()));
    QVERIFY(line.write(initRequest()));
    QCOMPARE(line.read(protocol::ReplySize, 2000), normalInitReply());
    QVERIFY(board->isRunning());
}

// A board that resets when its device opens forgets the half request it had
// heard: the first whole request after it boots is read as it stands.
void tst_Emulator::resetForgetsHalfRequest()
{
    board->setBootDelay(100);
    // Repeats the request until the board has booted and answers, for at most 100 tries of 50 ms.
    // A reply caught partway by the short read is completed by the longer one at the end.
    const auto greetUntilAnswered = [this] {
        QByteArray reply;
        for (int tries = 0; reply.isEmpty() && tries < 100; ++tries) {
            if (!line.write(initRequest()))
                return QByteArray();
            reply = line.read(protocol::ReplySize, 50);
        }
        return reply + line.read(protocol::ReplySize - reply.size(), 200);
    };
    QTemporaryDir dir;
    WireTrace trace;
    QVERIFY(trace.open(dir.filePath(QStringLiteral("trace"))));
    board->setTrace(&trace);
    // The trace lives on this function's stack and the board outlives it. The guard detaches it
    // even when a check returns early, and being declared after the trace, it runs before the
    // trace is destroyed.
    const auto cleanUp = qScopeGuard([this] { board->setTrace(nullptr); });
    QCOMPARE(greetUntilAnswered(), normalInitReply());
    QVERIFY(line.write(initRequest().first(2)));
    QFile traced(dir.filePath(QStringLiteral("trace")));
    QVERIFY(traced.open(QIODevice::ReadOnly));
    QByteArray heard;
    // Closing the line before the board has read the two bytes would test nothing, so this waits
    // until the trace shows them. Each readAll() gives just what was added since, hence the
    // accumulating.
    QTRY_VERIFY((heard += traced.readAll()).contains("<- 55 0B\n"));
    line.close();
    board->clearRequests();
    QVERIFY(line.open(board->portName()));
    QCOMPARE(greetUntilAnswered(), normalInitReply());
    // One request, whole: neither the two leftover bytes nor the requests sent during the boot are
    // in the log.
    QCOMPARE(board->requests(), QList<QByteArray>{initRequest()});
}

void tst_Emulator::vanishHangsUpTheLine()
{
    const QString name = board->portName();
    QVERIFY(holdReplyBack());

    QElapsedTimer timer;
    timer.start();
    board->vanish();
    QVERIFY(timer.elapsed() < 1000);
    QVERIFY(!board->isRunning());
    // The name outlasts the device, so callers can still tell which port went away.
    QCOMPARE(board->portName(), name);
    pollfd pfd = {line.handle(), POLLIN, 0};
    QCOMPARE(::poll(&pfd, 1, 1000), 1);
    // poll() reports a hang-up whether or not it was asked for, so POLLIN alone in the request is
    // enough.
    QVERIFY(pfd.revents & POLLHUP);
    char byte = 0;
    // End of file and an error both count as a dead line; what must not come is a byte of the
    // reply held back.
    QVERIFY(::read(line.handle(), &byte, 1) <= 0);

    // A board plugged in again is a new device.
    line.close();
    QVERIFY(board->start());
    // The name is asked for again, since the restarted board may get another one. The late fault
    // was for one request and that one used it, so the reply below comes without the 10 s wait.
    QVERIFY(line.open(board->portName()));
    QVERIFY(line.write(initRequest()));
    QCOMPARE(line.read(protocol::ReplySize, 2000), normalInitReply());
}

// Runs without a GUI application, so this test needs no display.
QTEST_GUILESS_MAIN(tst_Emulator)
#include "tst_emulator.moc"
