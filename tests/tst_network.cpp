// SPDX-License-Identifier: MIT
// Boards on the network: addresses, the telnet framing, and sonarscan through
// Debian's ser2net serving a sonarboard pseudo-terminal, raw and as RFC 2217.

#include "boardprocess.h"
#include "linkmessages.h"
#include "networkaddress.h"
#include "ser2netprocess.h"
#include "telnetcodec.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// How the board is reached: through ser2net, or served by the emulator itself.
enum class Path { Raw, Rfc2217, Listen };

// Starts the board and what serves it; the address, or empty on failure.
QString serve(BoardProcess &board, Ser2netProcess &ser2net, Path path, QStringList options,
              QString *device = nullptr)
{
    // The options are a copy, so the caller's list stays as it was. The address is not known from
    // the "0" given here; it is read back from the board once it has started.
    if (path == Path::Listen)
        options << "--listen"
                << "0";
    const QString terminal = board.start(options);
    // Set before the check for failure, so the caller's device is empty too when the board did not
    // start.
    if (device)
        *device = terminal;
    if (terminal.isEmpty())
        return {};
    if (path == Path::Listen)
        return board.listeningAddress();
    return ser2net.start(terminal, path == Path::Raw ? Ser2netProcess::Mode::Raw
                                                     : Ser2netProcess::Mode::Rfc2217);
}

struct Run
{
    // Stays -1 when sonarscan crashes or is killed after the timeout, so such a run cannot pass
    // for one of the exit codes 0, 1 or 2 that the tests expect.
    int code = -1;
    QByteArray out;
    QString err;
};

Run scan(const QStringList &arguments, int timeoutMs = 60000)
{
    QProcess process;
    process.start(QStringLiteral(SONARSCAN), arguments);
    if (!process.waitForFinished(timeoutMs))
        process.kill();
    // After kill() this waits for the process to be gone, so that its exit status and the rest of
    // its output can be read. When the process has already finished it returns at once.
    process.waitForFinished();
    Run run;
    if (process.exitStatus() == QProcess::NormalExit)
        run.code = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// The rows of a recording without their times, and its firmware line.
QList<QByteArray> shotsOf(const QByteArray &recording)
{
    QList<QByteArray> shots;
    // The firmware line is tested first because it also starts with '#'. Other '#' lines are
    // dropped, among them "# device", which names the port and so differs between two ways to the
    // same board. A row such as "1530,45,812" becomes "45,812", since times differ from run to
    // run. A recording of n shots thus gives n + 1 entries.
    for (const QByteArray &line : recording.split('\n')) {
        if (line.startsWith("# firmware"))
            shots << line;
        else if (!line.isEmpty() && !line.startsWith('#') && !line.startsWith("time_ms"))
            shots << line.mid(line.indexOf(',') + 1);
    }
    return shots;
}

void addPaths()
{
    QTest::addColumn<Path>("path");
    QTest::newRow("ser2net raw") << Path::Raw;
    QTest::newRow("ser2net rfc2217") << Path::Rfc2217;
    QTest::newRow("sonarboard --listen") << Path::Listen;
}

// Lines of standard output as they come, until count rows are in.
bool waitForRows(QProcess &process, int count, QByteArray *seen)
{
    // One deadline of 20 s covers the whole wait, however many chunks the rows come in.
    QDeadlineTimer deadline(20000);
    // A row is a line of its own that starts with its time; the header and
    // the '#' lines do not.
    static const QRegularExpression row(QStringLiteral("^[0-9]+,.*\\n"),
                                        QRegularExpression::MultilineOption);
    // Counts afresh over everything received, because a chunk may end in the middle of a row. The
    // pattern needs the closing newline, so a row cut short is not counted until its rest has
    // come.
    const auto rowsSeen = [seen] {
        int rows = 0;
        for (auto match = row.globalMatch(QString::fromLatin1(*seen)); match.hasNext();
             match.next())
            ++rows;
        return rows;
    };
    while (rowsSeen() < count && !deadline.hasExpired()) {
        // Fails when no output comes in the time left, or when the process ends first. What was
        // read until then stays in seen.
        if (!process.waitForReadyRead(int(deadline.remainingTime())))
            return false;
        *seen += process.readAllStandardOutput();
    }
    // Passing the deadline counts as failure even if the last chunk brought enough rows.
    return !deadline.hasExpired();
}

} // namespace

// The macro specialises a Qt template, so it has to stand at global scope, outside the unnamed
// namespace that holds Path.
Q_DECLARE_METATYPE(Path)

class TestNetwork : public QObject
{
    Q_OBJECT

private slots:
    void addresses_data();
    void addresses();
    void telnetSplitAnywhere();
    void sweepAsOnTerminal_data();
    void sweepAsOnTerminal();
    void resetOnOpen_data() { addPaths(); }
    void resetOnOpen();
    void farEndCloses_data() { addPaths(); }
    void farEndCloses();
    void secondClientBusy_data() { addPaths(); }
    void secondClientBusy();
    void nothingListens_data();
    void nothingListens();
    void rfc2217Settings();
#ifdef AVRBOARD
    void avrboardListens();
#endif
};

void TestNetwork::addresses_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("error"); // a word the reason must hold

    const int raw = int(NetworkAddress::Kind::RawTcp);
    const int telnet = int(NetworkAddress::Kind::Rfc2217);
    const int none = int(NetworkAddress::Kind::None);
    // Kind None has two meanings here: with an empty error the name is a plain device and nothing
    // is wrong, with a word in the last column it is a malformed address.
    QTest::newRow("serial device") << "/dev/ttyUSB0" << none << "" << 0 << "";
    QTest::newRow("bare device") << "ttyACM0" << none << "" << 0 << "";
    QTest::newRow("IPv4") << "tcp://127.0.0.1:2000" << raw << "127.0.0.1" << 2000 << "";
    QTest::newRow("name") << "tcp://scanner.local:23" << raw << "scanner.local" << 23 << "";
    // The brackets only keep the colons of the host apart from the one before the port, so the
    // parsed host is without them. The port is the highest one accepted; 65536 is refused below.
    QTest::newRow("IPv6") << "rfc2217://[::1]:65535" << telnet << "::1" << 65535 << "";
    QTest::newRow("upper case scheme") << "RFC2217://pi:1" << telnet << "pi" << 1 << "";
    QTest::newRow("no port") << "tcp://pi" << none << "" << 0 << "PORT";
    QTest::newRow("empty port") << "tcp://pi:" << none << "" << 0 << "port";
    QTest::newRow("port 0") << "tcp://pi:0" << none << "" << 0 << "65535";
    QTest::newRow("port too big") << "tcp://pi:65536" << none << "" << 0 << "65535";
    QTest::newRow("port not a number") << "tcp://pi:x1" << none << "" << 0 << "x1";
    QTest::newRow("bare IPv6") << "tcp://::1:2000" << none << "" << 0 << "[::1]";
    QTest::newRow("unclosed IPv6") << "tcp://[::1:2000" << none << "" << 0 << "]";
    QTest::newRow("bracketed name") << "tcp://[pi]:2000" << none << "" << 0 << "IPv6";
    QTest::newRow("no host") << "tcp://:2000" << none << "" << 0 << "hosta";
    QTest::newRow("spaces in host") << "tcp://my pi:2000" << none << "" << 0 << "my pi";
    QTest::newRow("other scheme") << "http://pi:80" << none << "" << 0 << "http";
}

void TestNetwork::addresses()
{
    QFETCH(QString, name);
    QFETCH(int, kind);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, error);

    NetworkAddress::Problem problem;
    const NetworkAddress address = NetworkAddress::parse(name, &problem);
    const QString reason = LinkMessages::addressProblem(problem);
    QCOMPARE(int(address.kind), kind);
    QCOMPARE(address.host, host);
    QCOMPARE(int(address.port), port);
    // This catches a reason given for a good name: the contains() check after it cannot, as every
    // string contains the empty one.
    QCOMPARE(reason.isEmpty(), error.isEmpty());
    QVERIFY2(reason.contains(error), qPrintable(reason));
    if (!error.isEmpty()) {
        // sonarscan takes it as a usage error, before any board.
        const Run run = scan({"--port", name, "--shots", "1"});
        QCOMPARE(run.code, 2);
        QVERIFY2(run.err.contains(reason), qPrintable(run.err));
    }
}

// A doubled 0xFF, a negotiation and a subnegotiation holding a doubled 0xFF,
// cut at every place: the same data and the same commands.
void TestNetwork::telnetSplitAnywhere()
{
    using C = TelnetCodec;
    const QByteArray data = QByteArray::fromHex("55ff0c0001ff02");
    // In the last piece FF FF is one data byte 0xFF, and FF F1 is a command that adds neither data
    // nor an entry to takeCommands(). Only 02 follows it as data. That is why decoding must give
    // back exactly the seven bytes of data, with two commands beside them.
    const QByteArray wire = QByteArray::fromHex("55ffff0c") + C::negotiation(C::DO, 44) +
                            QByteArray::fromHex("0001") + C::subnegotiation(44, "\x65\xff") +
                            QByteArray::fromHex("fffffff102");
    QCOMPARE(C::escape(data), QByteArray::fromHex("55ffff0c0001ffff02"));
    for (int cut = 0; cut <= wire.size(); ++cut) {
        // The two cuts make three pieces, so a sequence can be split twice. With second equal to
        // cut the middle piece is empty, and at the ends of the range the outer ones are, so empty
        // input must change nothing either.
        for (int second = cut; second <= wire.size(); ++second) {
            // A new codec for each pair of cuts, since it has to remember an unfinished sequence
            // between calls to decode() and nothing may carry over from the pair before.
            TelnetCodec codec;
            QByteArray got = codec.decode(wire.left(cut));
            got += codec.decode(wire.mid(cut, second - cut));
            got += codec.decode(wire.mid(second));
            QCOMPARE(got, data);
            const QList<C::Command> commands = codec.takeCommands();
            QCOMPARE(commands.size(), 2);
            QCOMPARE(commands.at(0).verb, C::DO);
            QCOMPARE(commands.at(0).option, 44);
            QCOMPARE(commands.at(1).verb, C::SB);
            // The payload comes back with a single 0xFF, though subnegotiation() doubled it on the
            // wire.
            QCOMPARE(commands.at(1).payload, QByteArray("\x65\xff"));
        }
    }
}

void TestNetwork::sweepAsOnTerminal_data()
{
    QTest::addColumn<Path>("path");
    QTest::addColumn<bool>("holdsFF");
    // The first element is spelled out as a std::pair because the list's type is deduced from it;
    // the bare braces after it then convert to that type.
    for (const auto &[name, path] : {std::pair{"ser2net raw", Path::Raw},
                                     {"ser2net rfc2217", Path::Rfc2217},
                                     {"sonarboard --listen", Path::Listen}}) {
        QTest::addRow("%s", name) << path << false;
        QTest::addRow("%s, replies holding 0xFF", name) << path << true;
    }
}

// The same 40 degree sweep through ser2net and on the pseudo-terminal itself.
// A wall 826 mm ahead gives ranges with an 0xFF byte and replies whose
// checksum is 0xFF, and firmware 255.255 an INIT reply holding two.
void TestNetwork::sweepAsOnTerminal()
{
    QFETCH(Path, path);
    QFETCH(bool, holdsFF);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QStringList boardOptions = {"--trace", dir.filePath("board.trace")};
    if (holdsFF) {
        QFile scene(dir.filePath("wall.txt"));
        QVERIFY(scene.open(QIODevice::WriteOnly));
        scene.write("wall -3000 826 3000 826\n");
        // Closing writes out what is still buffered, so the scene is complete on disk before the
        // board process reads it.
        scene.close();
        boardOptions << "--scene" << scene.fileName() << "--firmware"
                     << "255.255";
    }
    BoardProcess board(QStringLiteral(SONARBOARD));
    Ser2netProcess ser2net;
    QString device;
    const QString address = serve(board, ser2net, path, boardOptions, &device);
    QVERIFY2(!address.isEmpty(), qPrintable(board.output()));

    const QStringList sweep = {"--width", "40", "--quiet", "--csv", "-"};
    const Run overNetwork = scan(QStringList{"--port", address} + sweep);
    QCOMPARE(overNetwork.code, 0);
    QVERIFY2(overNetwork.out.startsWith("# device " + address.toUtf8() + '\n'),
             overNetwork.out.left(60).constData());
    // The terminal has to be let go before sonarscan opens it directly. With --listen ser2net was
    // never started, and the same board still offers its terminal beside the network port.
    ser2net.stop();
    const Run onTerminal = scan(QStringList{"--port", device} + sweep);
    QCOMPARE(onTerminal.code, 0);
    const QList<QByteArray> shots = shotsOf(overNetwork.out);
    // A sweep of width 40 takes 2 * 40 + 1 = 81 shots, and the firmware line makes 82.
    QCOMPARE(shots.size(), 82);
    QCOMPARE(shots, shotsOf(onTerminal.out));
    // Only the wall scene is set up to produce 0xFF bytes, so without it the trace has nothing to
    // prove.
    if (!holdsFF)
        return;
    QCOMPARE(shots.first(), QByteArray("# firmware 255.255"));
    // The board's own trace: what it sent held 0xFF in a range and as a checksum.
    QFile trace(dir.filePath("board.trace"));
    QVERIFY(trace.open(QIODevice::ReadOnly));
    const QByteArray lines = trace.readAll();
    static const QRegularExpression inRange(QStringLiteral("-> 55 0C( [0-9A-F]{2})*? FF"));
    // Exactly four data bytes stand between the status 0C and the FF, which makes it the seventh
    // byte of the reply, the checksum.
    static const QRegularExpression asChecksum(QStringLiteral("-> 55 0C( [0-9A-F]{2}){4} FF\\b"));
    QVERIFY(inRange.match(QString::fromLatin1(lines)).hasMatch());
    QVERIFY(asChecksum.match(QString::fromLatin1(lines)).hasMatch());
}

// ser2net opens the device when the client connects; a board that resets
// then is greeted again until it answers.
void TestNetwork::resetOnOpen()
{
    QFETCH(Path, path);
    BoardProcess board(QStringLiteral(SONARBOARD));
    Ser2netProcess ser2net;
    const QString address = serve(board, ser2net, path, {"--boot-delay", "1500"});
    QVERIFY2(!address.isEmpty(), qPrintable(board.output()));
    const Run run = scan({"--port", address, "--shots", "3", "--quiet", "--csv", "-"});
    // sonarscan exits with 3 when shots went unanswered or unacknowledged, so 0 says that the late
    // start cost none of them.
    QCOMPARE(run.code, 0);
    // Three shots and the firmware line.
    QCOMPARE(shotsOf(run.out).size(), 4);
}

// As an unplugged device: the scan ends, its rows kept.
void TestNetwork::farEndCloses()
{
    QFETCH(Path, path);
    BoardProcess board(QStringLiteral(SONARBOARD));
    Ser2netProcess ser2net;
    const QString address = serve(board, ser2net, path, {});
    QVERIFY2(!address.isEmpty(), qPrintable(board.output()));
    QProcess scanning;
    // A million shots cannot be done in the time the test takes, so the scan can only end because
    // the far end closed.
    scanning.start(QStringLiteral(SONARSCAN),
                   {"--port", address, "--shots", "1000000", "--quiet", "--csv", "-"});
    QByteArray rows;
    QVERIFY(waitForRows(scanning, 5, &rows));
    // Whichever process holds the network side is stopped. With ser2net the board itself keeps
    // running, so only the connection is lost.
    if (path == Path::Listen)
        board.stop();
    else
        ser2net.stop();
    QVERIFY(scanning.waitForFinished(10000));
    // waitForRows() has already taken the first part of the output, so the rest is added to it
    // before counting.
    rows += scanning.readAllStandardOutput();
    QCOMPARE(scanning.exitCode(), 1);
    const QString err = QString::fromLocal8Bit(scanning.readAllStandardError());
    QVERIFY2(err.contains("Urzadzenie odlaczone po "), qPrintable(err));
    // The five rows waited for and the firmware line make six; rows that came before the stop may
    // add more.
    QVERIFY(shotsOf(rows).size() >= 6);
}

// ser2net takes one client; a second is told the port is in use.
void TestNetwork::secondClientBusy()
{
    QFETCH(Path, path);
    BoardProcess board(QStringLiteral(SONARBOARD));
    Ser2netProcess ser2net;
    const QString address = serve(board, ser2net, path, {});
    QVERIFY2(!address.isEmpty(), qPrintable(board.output()));
    QProcess first;
    first.start(QStringLiteral(SONARSCAN),
                {"--port", address, "--shots", "1000000", "--quiet", "--csv", "-"});
    QByteArray rows;
    // Rows coming in prove that the first scan holds the port. Without this wait the second could
    // connect first and be served.
    QVERIFY(waitForRows(first, 2, &rows));
    const Run second = scan({"--port", address, "--shots", "1"});
    // The first scan would run on for its million shots, so it is ended as soon as the second has
    // its result, ahead of the checks, which leave the function when they fail.
    first.kill();
    first.waitForFinished();
    QCOMPARE(second.code, 1);
    QVERIFY2(second.err.contains(
                 QStringLiteral("Powod: %1 jest uzywane przez inny program").arg(address)),
             qPrintable(second.err));
}

void TestNetwork::nothingListens_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::newRow("raw") << "tcp";
    QTest::newRow("rfc2217") << "rfc2217";
}

void TestNetwork::nothingListens()
{
    QFETCH(QString, scheme);
    // The port comes from freePort() and nothing is started on it, so the connection is refused
    // rather than left unanswered.
    const QString address =
        QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(Ser2netProcess::freePort());
    QElapsedTimer took;
    took.start();
    const Run run = scan({"--port", address, "--shots", "1"});
    QCOMPARE(run.code, 1);
    // An address that never answers is given up after 5000 ms, so finishing sooner shows that the
    // refusal itself ended the attempt.
    QVERIFY(took.elapsed() < 5000);
    QVERIFY2(run.err.contains(QStringLiteral("Nie mozna otworzyc portu %1").arg(address)),
             qPrintable(run.err));
    QVERIFY2(run.err.contains(QStringLiteral("Powod: %1: ").arg(address)) &&
                 run.err.contains("refused", Qt::CaseInsensitive),
             qPrintable(run.err));
}

// ser2net's port starts at 9600 baud; what it reports after the settings.
void TestNetwork::rfc2217Settings()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    BoardProcess board(QStringLiteral(SONARBOARD));
    const QString device = board.start({});
    QVERIFY(!device.isEmpty());
    Ser2netProcess ser2net;
    const QString address = ser2net.start(device, Ser2netProcess::Mode::Rfc2217);
    QVERIFY(!address.isEmpty());
    const QString trace = dir.filePath("line.trace");
    const Run run = scan({"--port", address, "--shots", "1", "--trace", trace, "--csv", "-"});
    QCOMPARE(run.code, 0);
    QFile lines(trace);
    QVERIFY(lines.open(QIODevice::ReadOnly));
    const QList<QByteArray> traced = lines.readAll().split('\n');
    // Guards the two at() calls below, which must not go past the end of the list when the trace
    // came out short.
    QVERIFY(traced.size() > 2);
    // Only the end of the line is compared, which leaves whatever the trace puts before "==" out
    // of the test.
    QVERIFY2(traced.at(0).endsWith("== " + address.toUtf8()), traced.at(0).constData());
    // As the far port starts at 9600, reading 57600 here shows that the setting reached ser2net
    // and was reported back, not merely sent.
    QVERIFY2(traced.at(1).endsWith("== rfc2217 far port 57600 8N1, flow none"),
             traced.at(1).constData());
}

#ifdef AVRBOARD
// The firmware in the simulator, served by avrboard itself.
void TestNetwork::avrboardListens()
{
    BoardProcess board(QStringLiteral(AVRBOARD));
    // The returned name only tells whether the simulator started. The scan goes to the listening
    // address, which is fetched separately.
    QVERIFY2(!board.start({"--listen", "0"}).isEmpty(), qPrintable(board.output()));
    const QString address = board.listeningAddress();
    QVERIFY2(!address.isEmpty(), qPrintable(board.output()));
    const Run run = scan({"--port", address, "--shots", "3", "--quiet", "--csv", "-"});
    QCOMPARE(run.code, 0);
    QVERIFY2(run.out.startsWith("# device " + address.toUtf8()), run.out.constData());
    QCOMPARE(shotsOf(run.out).size(), 4);
}
#endif

// Gives the tests a QCoreApplication without a GUI, so they run with no display; the window has
// its own test program.
QTEST_GUILESS_MAIN(TestNetwork)
#include "tst_network.moc"
