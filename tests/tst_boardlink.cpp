// SPDX-License-Identifier: MIT
#include "boardemulator.h"
#include "boardlink.h"
#include "linkmessages.h"
#include "portlock.h"
#include "protocol.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QThread>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/ioctl.h>
#include <sys/resource.h>

using Fault = BoardEmulator::Fault;
using FaultSpec = BoardEmulator::FaultSpec;
Q_DECLARE_METATYPE(FaultSpec)

namespace {

FaultSpec fault(Fault kind, int command = 0)
{
    FaultSpec spec;
    spec.kind = kind;
    spec.command = command;
    return spec;
}

FaultSpec fixed(const QByteArray &frame, int command = 0)
{
    FaultSpec spec = fault(Fault::Fixed, command);
    spec.frame = frame;
    return spec;
}

// The terminal hands written bytes on to its other side a moment later;
// waited for without the event loop, which would drop them as unasked.
bool heldBySystem(const BoardLink &link, int bytes)
{
    const QSerialPort *port = link.findChild<QSerialPort *>();
    QElapsedTimer waited;
    waited.start();
    int held = 0;
    while (port && (::ioctl(port->handle(), FIONREAD, &held) != 0 || held < bytes) &&
           waited.elapsed() < 3000)
        QThread::msleep(2);
    return held >= bytes;
}

// A board greeted on a link that traces into `file`.
bool greetTraced(BoardEmulator &board, BoardLink &link, const QString &file)
{
    QString error;
    return board.start() && link.traceTo(file, &error) && link.open(board.portName()).opened &&
           !link.initialise().isNull();
}

int initRequests(const BoardEmulator &board)
{
    int count = 0;
    for (const QByteArray &request : board.requests())
        count += request == protocol::request(CMD_INIT, 0);
    return count;
}

} // namespace

// The link as a caller without a window sees it.
class TestBoardLink : public QObject
{
    Q_OBJECT

private slots:
    void exchanges();
    void bootWait_data();
    void bootWait();
    void cancelEndsBootWait();
    void resetNoise_data();
    void resetNoise();
    void failureReasons_data();
    void failureReasons();
    void lateReplyNamedByNextExchange();
    void moreBytesWaiting_data();
    void moreBytesWaiting();
    void traceOfTheLine();
    void traceWriteFailureIsTold();
    void staleAndLateBytesTraced();
    void openFailureSaysWhy();
    void unusableAddressSaysWhy();
    void busyPort_data();
    void busyPort();
    void deviceLoss();
};

void TestBoardLink::exchanges()
{
    BoardEmulator board;
    QVERIFY(board.start());
    board.setFirmwareVersion(2, 7);
    board.setRangeModel([](int angle) { return std::make_pair(angle * 10, 20000); });
    BoardLink link;
    QSignalSpy unsent(&link, &BoardLink::requestNotSent);

    const BoardLink::OpenResult opened = link.open(board.portName());
    QVERIFY(opened.opened);
    QVERIFY(LinkMessages::openFailure(opened).isEmpty());
    QCOMPARE(link.initialise(), QVersionNumber(2, 7));
    QVERIFY(link.moveServo(45));
    QCOMPARE(board.servoAngle(), 45);
    QCOMPARE(link.measure(), protocol::measureReply(450, 20000));
    QCOMPARE(link.lastRequest(), protocol::request(CMD_MEASURE, 0));

    board.setFault(BoardEmulator::Fault::Retry);
    QVERIFY(!link.moveServo(50));
    QCOMPARE(link.initialise(), QVersionNumber());
    QCOMPARE(unsent.count(), 0);

    link.close();
    QVERIFY(!link.isOpen());
    QVERIFY(!link.moveServo(60));
    QCOMPARE(unsent.count(), 1);
    QCOMPARE(LinkMessages::reason(link.failure()), QStringLiteral("Powod: port nie jest otwarty"));
}

void TestBoardLink::bootWait_data()
{
    QTest::addColumn<int>("bootDelayMs");
    QTest::addColumn<FaultSpec>("fault");
    QTest::addColumn<int>("bootWaitMs");
    QTest::addColumn<bool>("greeted");
    QTest::addColumn<int>("requestsHeard"); // -1: more than one, as many as fit
    QTest::addColumn<int>("leastMs");
    QTest::addColumn<int>("mostMs");
    QTest::addColumn<QString>("reason");

    const QString silent = QStringLiteral("Powod: plytka nie wyslala ani jednego bajtu");
    QTest::newRow("resetting board, 1.5 s boot")
        << 1500 << fault(Fault::None) << 2500 << true << 1 << 1500 << 2500 << QString();
    // A board that lost its first reply has said nothing yet either.
    QTest::newRow("first reply lost") << 0 <<
        [] {
            FaultSpec lost = fault(Fault::Drop);
            lost.dropPercent = 100;
            lost.count = 1;
            return lost;
        }() << 2500 << true << 2 << 500
                                      << 1500 << QString();
    QTest::newRow("resetting board, no boot wait")
        << 1500 << fault(Fault::None) << 0 << false << 0 << 0 << 1500 << silent;
    // The last greeting goes out as the wait ends, and gets its own window.
    QTest::newRow("resetting board, deaf until 2.45 s")
        << 2450 << fault(Fault::None) << 2500 << true << 1 << 2450 << 3300 << QString();
    QTest::newRow("silent board") << 0 << fault(Fault::Silent) << 2500 << false << -1 << 3000
                                  << 3800 << silent + " w ciagu 2500 ms od otwarcia portu";
    // A single handshake ends at its empty reply: no further request, no 3 s of them.
    QTest::newRow("silent board, no boot wait")
        << 0 << fault(Fault::Silent) << 0 << false << 1 << 500 << 1500 << silent;
    // A board that answers at all gets the one handshake and its retries.
    QTest::newRow("retry storm") << 0 << fault(Fault::Retry) << 2500 << false << 5 << 0 << 1500
                                 << "Powod: plytka prosila o powtorzenie (ST_RETRY) przy kazdej z "
                                    "5 prob";
    QTest::newRow("wrong status") << 0 << fixed(protocol::reply(ST_SERVO_OK)) << 2500 << false << 1
                                  << 0 << 1500 << "Powod: nieoczekiwany status 0x1A zamiast 0x1B";
}

// A board that resets when its port opens is greeted until it answers, for as
// long as it has said nothing at all.
void TestBoardLink::bootWait()
{
    QFETCH(int, bootDelayMs);
    QFETCH(FaultSpec, fault);
    QFETCH(int, bootWaitMs);
    QFETCH(bool, greeted);
    QFETCH(int, requestsHeard);
    QFETCH(int, leastMs);
    QFETCH(int, mostMs);
    QFETCH(QString, reason);

    BoardEmulator board;
    board.setBootDelay(bootDelayMs);
    board.setFault(fault);
    QVERIFY(board.start());
    BoardLink link;
    QCOMPARE(link.bootWait(), 2500);
    link.setBootWait(bootWaitMs);
    QElapsedTimer timer;
    timer.start();
    QVERIFY(link.open(board.portName()).opened);
    const QVersionNumber version = link.initialise();
    const qint64 elapsed = timer.elapsed();

    QCOMPARE(!version.isNull(), greeted);
    QVERIFY2(elapsed >= leastMs && elapsed <= mostMs, qPrintable(QString::number(elapsed)));
    if (requestsHeard < 0)
        QVERIFY(initRequests(board) > 1);
    else
        QCOMPARE(initRequests(board), requestsHeard);
    QCOMPARE(LinkMessages::reason(link.failure()), reason);
}

void TestBoardLink::cancelEndsBootWait()
{
    BoardEmulator board;
    board.setFault(Fault::Silent);
    QVERIFY(board.start());
    BoardLink link;
    QElapsedTimer timer;
    link.setCancelCheck([&timer] { return timer.elapsed() > 800; });
    timer.start();
    QVERIFY(link.open(board.portName()).opened);
    QVERIFY(link.initialise().isNull());
    QVERIFY(link.handshakeCancelled());
    QVERIFY2(timer.elapsed() < 1300, qPrintable(QString::number(timer.elapsed())));
}

void TestBoardLink::resetNoise_data()
{
    QTest::addColumn<int>("bootWaitMs");
    QTest::addColumn<bool>("greeted");

    // A byte 5 ms after the open is no answer: the wait goes on through the boot.
    QTest::newRow("boot wait") << 2500 << true;
    // Without the wait, the one handshake as it stands: the byte is a short
    // reply, the greeting is sent again and goes unheard.
    QTest::newRow("no boot wait") << 0 << false;
}

// A board that glitches the line as it resets, then boots for 1.5 s.
void TestBoardLink::resetNoise()
{
    QFETCH(int, bootWaitMs);
    QFETCH(bool, greeted);

    BoardEmulator board;
    board.setBootDelay(1500);
    board.setResetGlitch(QByteArray(1, '\0'));
    QVERIFY(board.start());
    BoardLink link;
    link.setBootWait(bootWaitMs);
    QElapsedTimer timer;
    timer.start();
    QVERIFY(link.open(board.portName()).opened);
    QCOMPARE(!link.initialise().isNull(), greeted);
    QCOMPARE(initRequests(board), greeted ? 1 : 0);
    QCOMPARE(timer.elapsed() >= 1500, greeted);
}

void TestBoardLink::failureReasons_data()
{
    QTest::addColumn<FaultSpec>("fault");
    QTest::addColumn<int>("command"); // -1: a servo move with the port closed
    QTest::addColumn<QString>("reason");

    QTest::newRow("measure: no byte") << fault(Fault::Silent) << int(CMD_MEASURE)
                                      << "Powod: plytka nie wyslala ani jednego bajtu";
    QTest::newRow("measure: 6 bytes")
        << fixed(protocol::measureReply(100, 200).left(6)) << int(CMD_MEASURE)
        << "Powod: odebrano 6 z 7 bajtow odpowiedzi";
    QTest::newRow("measure: retry") << fault(Fault::Retry) << int(CMD_MEASURE)
                                    << "Powod: plytka prosila o powtorzenie (ST_RETRY)";
    // Whether a measurement's checksum counts is the caller's to say.
    QTest::newRow("measure: bad checksum")
        << fault(Fault::BadChecksum) << int(CMD_MEASURE) << QString();
    QTest::newRow("measure: answered") << fault(Fault::None) << int(CMD_MEASURE) << QString();
    QTest::newRow("servo: 3 bytes") << fixed(protocol::reply(ST_SERVO_OK).left(3)) << int(CMD_SERVO)
                                    << "Powod: odebrano 3 z 7 bajtow odpowiedzi";
    QTest::newRow("servo: checksum wrong every time")
        << fault(Fault::BadChecksum) << int(CMD_SERVO)
        << "Powod: zla suma kontrolna przy kazdej z 5 prob";
    QTest::newRow("servo: good only on the fifth")
        <<
        [] {
            FaultSpec spec = fault(Fault::BadChecksum);
            spec.count = 4;
            return spec;
        }()
        << int(CMD_SERVO)
        << "Powod: poprawna odpowiedz dopiero na 5. zapytanie (liczy sie "
           "najwyzej 4.)";
    QTest::newRow("servo: answered") << fault(Fault::None) << int(CMD_SERVO) << QString();
    QTest::newRow("servo: port closed")
        << fault(Fault::None) << -1 << "Powod: port nie jest otwarty";
}

// Each failed exchange says what it saw; a good one clears the reason.
void TestBoardLink::failureReasons()
{
    QFETCH(FaultSpec, fault);
    QFETCH(int, command);
    QFETCH(QString, reason);

    BoardEmulator board;
    QVERIFY(board.start());
    BoardLink link;
    QVERIFY(link.open(board.portName()).opened);
    QVERIFY(!link.initialise().isNull());
    board.setFault(Fault::Silent);
    QVERIFY(!link.moveServo(10));
    QVERIFY(!LinkMessages::reason(link.failure()).isEmpty());

    board.setFault(fault);
    if (command < 0)
        link.close();
    if (command == CMD_MEASURE)
        link.measure();
    else
        link.moveServo(20);
    QCOMPARE(LinkMessages::reason(link.failure()), reason);
}

// A reply that comes after the window is found when the next request clears
// the input; that exchange names it.
void TestBoardLink::lateReplyNamedByNextExchange()
{
    BoardEmulator board;
    QVERIFY(board.start());
    BoardLink link;
    link.setBootWait(0);
    QVERIFY(link.open(board.portName()).opened);
    FaultSpec late = fault(Fault::Late);
    late.delayMs = 1000; // past the window however long its reads take
    board.setFault(late);

    QVERIFY(link.initialise().isNull());
    QCOMPARE(LinkMessages::reason(link.failure()),
             QStringLiteral("Powod: plytka nie wyslala ani jednego bajtu"));
    QVERIFY(board.waitForReplies(1, 3000));
    QVERIFY(heldBySystem(link, protocol::ReplySize));
    QVERIFY(!link.moveServo(30));
    QCOMPARE(LinkMessages::reason(link.failure()),
             QStringLiteral("Powod: odpowiedz przyszla po czasie (po 600 ms); bajty czekaly "
                            "dopiero przy nastepnym zapytaniu (7)"));
}

void TestBoardLink::moreBytesWaiting_data()
{
    QTest::addColumn<FaultSpec>("fault");
    QTest::addColumn<bool>("more");

    FaultSpec stray = fault(Fault::Garbage, CMD_MEASURE);
    QTest::newRow("reply alone") << fault(Fault::None) << false;
    QTest::newRow("stray bytes before it") << stray << true;
    QTest::newRow("reply split") << fault(Fault::Split) << false;
    QTest::newRow("eight bytes") << fixed(protocol::measureReply(1, 2) + "X") << true;
}

void TestBoardLink::moreBytesWaiting()
{
    QFETCH(FaultSpec, fault);
    QFETCH(bool, more);

    BoardEmulator board;
    QVERIFY(board.start());
    BoardLink link;
    QVERIFY(link.open(board.portName()).opened);
    QVERIFY(!link.initialise().isNull());
    QVERIFY(!link.lastReplyHadMoreBytes());
    board.setFault(fault);
    QCOMPARE(link.measure().size(), protocol::ReplySize);
    QCOMPARE(link.lastReplyHadMoreBytes(), more);
}

// One line per frame written and per chunk read, the time since the open
// rising, and the verdict only where a whole frame is in.
void TestBoardLink::traceOfTheLine()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath("trace.txt");
    BoardEmulator board;
    BoardLink link;
    QVERIFY(greetTraced(board, link, file));
    FaultSpec split = fault(Fault::Split, CMD_MEASURE);
    split.splitAt = 3;
    board.setFault(split);
    QCOMPARE(link.measure(), protocol::measureReply(5000, 5000));
    board.setFault(fixed(protocol::reply(ST_RETRY, 1, 2, 3, 4), CMD_SERVO));
    link.moveServo(7);
    link.close();

    QFile trace(file);
    QVERIFY(trace.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(trace.readAll()).split('\n', Qt::SkipEmptyParts);
    const QByteArray measured = protocol::measureReply(5000, 5000).toHex(' ').toUpper();
    const QByteArray retry = protocol::reply(ST_RETRY, 1, 2, 3, 4).toHex(' ').toUpper();
    const QStringList expected = {
        "== " + board.portName(),
        "-> 55 0B 00 23  | CMD_INIT, suma dobra",
        "<- " + protocol::initReply(1, 0).toHex(' ').toUpper() + "  | ST_INIT_OK, suma dobra",
        "-> 55 0C 00 4D  | CMD_MEASURE, suma dobra",
        "<- " + measured.left(8),
        "<- " + measured.mid(9) + "  | status 0x0C, suma dobra",
        "-> 55 0A 07 " + protocol::request(CMD_SERVO, 7).right(1).toHex().toUpper() +
            "  | CMD_SERVO 7, suma dobra",
        "<- " + retry + "  | ST_RETRY, suma dobra",
    };
    QVERIFY2(lines.size() >= expected.size() + 1, qPrintable(lines.join('\n')));
    qint64 last = -1;
    for (int i = 0; i < expected.size(); ++i) {
        const QRegularExpressionMatch match =
            QRegularExpression("^ *(\\d+) (.*)$").match(lines.at(i));
        QVERIFY2(match.hasMatch(), qPrintable(lines.at(i)));
        QCOMPARE(match.captured(2), expected.at(i));
        const qint64 us = match.captured(1).toLongLong();
        QVERIFY(us >= last);
        last = us;
    }
    // The board asked again four more times.
    QCOMPARE(lines.size(), expected.size() + 2 * 4);
}

// Bytes dropped before a request are traced as stale, those still with the
// system too; a late reply is traced as such and is nobody's data.
void TestBoardLink::staleAndLateBytesTraced()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath("trace.txt");
    BoardEmulator board;
    BoardLink link;
    QVERIFY(greetTraced(board, link, file));

    board.inject(QByteArray::fromHex("010203"));
    QVERIFY(heldBySystem(link, 3));
    QCOMPARE(link.measure(), protocol::measureReply(5000, 5000));

    FaultSpec late = fault(Fault::Late, CMD_MEASURE);
    late.count = 1;
    late.delayMs = 700;
    board.setFault(late);
    QVERIFY(link.measure().isEmpty());
    QVERIFY(link.moveServo(10));
    QCOMPARE(link.lateReplies(), 1);
    link.close();

    QFile trace(file);
    QVERIFY(trace.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(trace.readAll());
    QVERIFY2(text.contains("<- 01 02 03  | odrzucone przed zapytaniem"), qPrintable(text));
    QVERIFY2(text.contains("<- " + protocol::measureReply(5000, 5000).toHex(' ').toUpper() +
                           "  | po czasie, do CMD_MEASURE; status 0x0C, suma dobra"),
             qPrintable(text));
}

void TestBoardLink::traceWriteFailureIsTold()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    BoardEmulator board;
    QVERIFY(board.start());
    BoardLink link;
    QSignalSpy messages(&link, &BoardLink::traceFailed);
    QString error;
    QVERIFY(link.traceTo(dir.filePath("trace.txt"), &error));
    QVERIFY(!link.traceTo(dir.filePath("no/such/folder"), &error));
    QVERIFY2(error.startsWith(dir.filePath("no/such/folder") + ": "), qPrintable(error));

    // A file that may grow no further, as on a full disk.
    struct rlimit saved = {};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    const struct rlimit small = {100, saved.rlim_max};
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &small);
    QVERIFY(link.open(board.portName()).opened);
    const bool greeted = !link.initialise().isNull();
    link.measure();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    QVERIFY(greeted);
    QTRY_COMPARE(messages.count(), 1);
    QCOMPARE(messages.at(0).at(0).toString(), dir.filePath("trace.txt"));
    QCOMPARE(messages.at(0).at(1).toInt(), EFBIG);
    QVERIFY(LinkMessages::traceFailed(dir.filePath("trace.txt"), EFBIG)
                .startsWith("Nie mozna zapisac sladu " + dir.filePath("trace.txt") + ": "));
    link.measure();
    // The report is queued to the link: one not sent yet is sent now.
    QCoreApplication::sendPostedEvents(&link, QEvent::MetaCall);
    QCOMPARE(messages.count(), 1);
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
    QCOMPARE(LinkMessages::openFailure(result),
             QStringList("Powod: " + device + ": No such file or directory"));
}

// An address the caller did not check first is refused by the link, and
// named once in the words for it.
void TestBoardLink::unusableAddressSaysWhy()
{
    BoardLink link;
    const BoardLink::OpenResult result = link.open(QStringLiteral("tcp://pi"));
    QVERIFY(!result.opened);
    QCOMPARE(result.addressProblem.kind, NetworkAddress::Problem::Kind::NoPort);
    QCOMPARE(LinkMessages::openFailure(result),
             QStringList("Powod: tcp://pi: brak :PORT po nazwie hosta"));
}

void TestBoardLink::busyPort_data()
{
    QTest::addColumn<QString>("second"); // "@" the device, "link" a link to it in a folder

    QTest::newRow("the same name") << "@";
    QTest::newRow("through a link") << "link";
    QTest::newRow("by its bare name") << "bare";
}

// One device, one program: a second open, by whatever name, is told who has it.
void TestBoardLink::busyPort()
{
    QFETCH(QString, second);

    BoardEmulator board;
    QVERIFY(board.start());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString device = board.portName();
    const QString link = dir.filePath("sonar");
    QVERIFY(QFile::link(device, link));
    const QString name = second == "@"      ? device
                         : second == "link" ? link
                                            : device.mid(QStringLiteral("/dev/").size());

    BoardLink first;
    QVERIFY(first.open(device).opened);
    BoardLink other;
    const BoardLink::OpenResult result = other.open(name);
    QVERIFY(!result.opened);
    const QString shown = second == "bare" ? device : name;
    QCOMPARE(LinkMessages::openFailure(result),
             QStringList(QStringLiteral("Powod: %1 jest uzywane przez inny program (PID %2)")
                             .arg(shown)
                             .arg(QCoreApplication::applicationPid())));

    // Once free, the link is locked under the device's own name.
    first.close();
    QVERIFY(other.open(name).opened);
    QCOMPARE(other.deviceFile(), shown);
    QVERIFY(QFile::exists(PortLock::fileFor(device)));
    QVERIFY(!QFile::exists(PortLock::fileFor(link)));
    QVERIFY(!first.open(device).opened);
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
