// SPDX-License-Identifier: MIT
#include "protocol.h"
#include "rawline.h"
#include "scene.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <QDir>
#include <QMap>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// sonarboard run as a user runs it, talked to through a plain raw descriptor.
class tst_Sonarboard : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before and cleanup() after each test function, once per data row, and
    // cleanupTestCase() once at the end. A function whose name ends in _data fills the rows for
    // the test of the same name before the first of them runs.
    void init();
    void cleanup();

    void answers_data();
    void answers();
    void bootDelay();
    void seededNoiseRepeats();
    void traces();
    void stopsCleanlyOnSignal_data();
    void stopsCleanlyOnSignal();
    void refusesBadStart_data();
    void refusesBadStart();
    void stopsPromptlyDuringStartUp_data();
    void stopsPromptlyDuringStartUp();
    void cleanupTestCase();

private:
    QString start(const QStringList &arguments);
    QString writeFile(const QString &name, const QByteArray &bytes);
    QMap<QString, QString> folderContents() const;

    // A pseudo-terminal in use, that a link may point at.
    int liveTerminal = -1;

    // One folder serves the whole run and is not emptied between rows, so files made by a _data
    // function are there for each of its rows, and a link left behind by one row would be met by
    // the next.
    QTemporaryDir dir;
    // One process object, reused by every test: a run has to be over before the next start(),
    // which cleanup() sees to.
    QProcess board;
    RawLine line;
};

void tst_Sonarboard::init()
{
    // A failed check in init() makes Qt Test skip the test function, so no test runs without a
    // folder to write in.
    QVERIFY(dir.isValid());
}

void tst_Sonarboard::cleanupTestCase()
{
    // Still -1 when refusesBadStart_data() has not run, as when a single other test is picked on
    // the command line.
    if (liveTerminal >= 0)
        ::close(liveTerminal);
}

QString tst_Sonarboard::writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    // Failure aborts through qFatal because QVERIFY returns without a value and cannot be used in
    // a function that returns a path. The bytes are flushed when the QFile goes out of scope,
    // before a caller gets to use the path.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Each entry with what a link points at or what a file holds.
QMap<QString, QString> tst_Sonarboard::folderContents() const
{
    QMap<QString, QString> contents;
    const QDir folder(dir.path());
    // QDir::System is what lists FIFOs and links whose target is gone; without it a stale link
    // that the board left or removed would not show in the comparison.
    for (const QFileInfo &entry :
         folder.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        QFile file(entry.filePath());
        // The link test comes first because isFile() follows links and would describe the target
        // instead. A FIFO is not a file, so it ends as "other" without being opened, which would
        // block with no writer at the other end.
        contents[entry.fileName()] = entry.isSymLink()
                                         ? QStringLiteral("-> ") + entry.symLinkTarget()
                                     : entry.isFile() && file.open(QIODevice::ReadOnly)
                                         ? QString::fromLatin1(file.readAll().toHex())
                                         : QStringLiteral("other");
    }
    return contents;
}

// Far past any pseudo-terminal number in use, so it is one that is gone.
static QString goneTerminal()
{
    // The first number from 99999 upwards with no entry under /dev/pts is taken, so a name that
    // happens to exist is passed over.
    for (int n = 99999;; ++n) {
        const QString path = QStringLiteral("/dev/pts/%1").arg(n);
        if (!QFileInfo::exists(path))
            return path;
    }
}

void tst_Sonarboard::cleanup()
{
    // Tests also call this in the middle of their work to end one run before the next or before
    // reading what it wrote; the state check makes a second call skip the process.
    line.close();
    if (board.state() != QProcess::NotRunning) {
        // SIGKILL gives the board no chance to tidy up, so tests of an orderly end send their own
        // signal and wait before this runs. The wait lets the same QProcess be started again.
        board.kill();
        board.waitForFinished(2000);
    }
}

// Runs sonarboard and returns the device it names once it says it answers.
QString tst_Sonarboard::start(const QStringList &arguments)
{
    board.start(QStringLiteral(SONARBOARD), arguments);
    // Output is gathered across reads, as the awaited word may arrive in pieces. The loop ends on
    // that word, or when 5 s pass without output or the process exits; the 5 s count anew for each
    // wait.
    QByteArray output;
    while (!output.contains("answering") && board.waitForReadyRead(5000))
        output += board.readAllStandardOutput();
    // Multiline matching lets ^ and $ hold at each line, so the device line is found among the
    // others. Without a match captured(1) is empty, which callers take as a failed start and
    // report with the board's standard error.
    const QRegularExpressionMatch device =
        QRegularExpression(QStringLiteral("^sonarboard: device (\\S+)$"),
                           QRegularExpression::MultilineOption)
            .match(QString::fromLocal8Bit(output));
    return device.captured(1);
}

void tst_Sonarboard::answers_data()
{
    // Each row gives the command line, the bytes sent in one write, the exact bytes due back and
    // the least time in milliseconds they may take.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<int>("minMs");

    const QByteArray init = protocol::request(CMD_INIT, 0);
    const QByteArray normal = protocol::initReply(1, 0);
    const QByteArray retry = protocol::reply(ST_RETRY);
    QByteArray corrupted = normal;
    // Only the lowest bit of the last byte differs, so the rest of the reply must still arrive
    // intact.
    corrupted[6] = char(corrupted.at(6) ^ 0x01);
    // One look is two requests, turn to 90 degrees and measure, and so normally brings two
    // replies.
    const QByteArray look = protocol::request(CMD_SERVO, 90) + protocol::request(CMD_MEASURE, 0);
    const QByteArray servoOk = protocol::reply(ST_SERVO_OK);
    // The default room's ranges are computed here by Scene and follow any change to that room,
    // while the wall rows below expect a fixed figure and so notice a change in how ranges are
    // worked out.
    const auto [left, right] = Scene::defaultRoom().ranges(90);
    const QString wallScene = dir.filePath(QStringLiteral("wall.txt"));
    QFile file(wallScene);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("wall -2000 1000 2000 1000\n");
    file.close();
    // The largest scene file taken: the same wall, padded out by a comment.
    QByteArray full("wall -2000 1000 2000 1000 #");
    // The padding leaves room for the newline, which counts towards the limit: the text so far is
    // 27 bytes, so with a limit of 1048576 it takes 1048548 x's and one newline to reach exactly
    // 1048576.
    full.append(Scene::MaxFileSize - full.size() - 1, 'x').append('\n');
    const QString fullScene = writeFile(QStringLiteral("full.txt"), full);

    QTest::newRow("firmware 1.0 by default") << QStringList() << init << normal << 0;
    QTest::newRow("firmware given")
        << QStringList{"--firmware", "2.5"} << init << protocol::initReply(2, 5) << 0;
    QTest::newRow("default room") << QStringList() << look
                                  << servoOk + protocol::measureReply(left, right) << 0;
    QTest::newRow("scene file") << QStringList{"--scene", wallScene} << look
                                << servoOk + protocol::measureReply(11768, 11768) << 0;
    QTest::newRow("scene file of 1 MiB") << QStringList{"--scene", fullScene} << look
                                         << servoOk + protocol::measureReply(11768, 11768) << 0;
    QTest::newRow("silent") << QStringList{"--silent"} << init << QByteArray() << 0;
    QTest::newRow("retry") << QStringList{"--retry"} << init + init << retry + retry << 0;
    QTest::newRow("bad checksum") << QStringList{"--bad-checksum"} << init << corrupted << 0;
    QTest::newRow("split") << QStringList{"--split"} << init << normal << 40;
    QTest::newRow("late") << QStringList{"--late", "300"} << init << normal << 300;
    // The length is given because the first byte is zero: built from a plain C string, the array
    // would end there and be empty.
    QTest::newRow("garbage") << QStringList{"--garbage"} << init
                             << QByteArray("\x00\xFF\x1A", 3) + normal << 0;
    QTest::newRow("drop all") << QStringList{"--drop", "100"} << init << QByteArray() << 0;
    QTest::newRow("drop none") << QStringList{"--drop", "0"} << init + init << normal + normal << 0;
    // The fault covers the first reply alone, and the second request is answered normally.
    QTest::newRow("fault count") << QStringList{"--retry", "--fault-count", "1"} << init + init
                                 << retry + normal << 0;
    QByteArray flipped = normal;
    flipped[3] = char(flipped.at(3) ^ 0x20);
    // Without checksums the measurement reply has bytes 1 and 6 zeroed and keeps its ranges; the
    // row below expects the handshake and servo replies unchanged.
    QByteArray blank = protocol::measureReply(left, right);
    blank[1] = 0;
    blank[6] = 0;
    const QByteArray measure = protocol::request(CMD_MEASURE, 0);
    QTest::newRow("silent after 1")
        << QStringList{"--silent-after", "1"} << init + init << normal << 0;
    // Four requests show that the count is of replies and not of flips: the second is flipped,
    // while the fourth, also a multiple of two, comes whole because replies one and two used up
    // the count of 2.
    QTest::newRow("flip every 2nd, first 2")
        << QStringList{"--flip-bit", "2", "--fault-count", "2"} << init.repeated(4)
        << normal + flipped + normal + normal << 0;
    QTest::newRow("no checksum") << QStringList{"--no-checksum"} << init + look
                                 << normal + servoOk + blank << 0;
    // The stray bytes repeat a pattern of three, so five of them end partway through its second
    // round.
    QTest::newRow("5 stray bytes") << QStringList{"--stray", "5"} << init
                                   << QByteArray("\x00\xFF\x1A\x00\xFF", 5) + normal << 0;
    // Only the servo's acknowledgement is lost: the handshake and both measurements are still
    // answered, in order.
    QTest::newRow("every servo ack lost")
        << QStringList{"--drop-servo", "100"} << init + look + look
        << normal + protocol::measureReply(left, right).repeated(2) << 0;
    QTest::newRow("first servo ack lost")
        << QStringList{"--drop-servo", "100", "--fault-count", "1"} << look + look
        << protocol::measureReply(left, right) + servoOk + protocol::measureReply(left, right) << 0;
    QTest::newRow("boot delay 0") << QStringList{"--boot-delay", "0"} << init << normal << 0;
}

void tst_Sonarboard::answers()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, written);
    QFETCH(QByteArray, expected);
    QFETCH(int, minMs);

    const QString device = start(arguments);
    QVERIFY2(!device.isEmpty(), board.readAllStandardError().constData());
    QVERIFY(line.open(device));
    QElapsedTimer timer;
    // Started before the write, so the time measured is never shorter than the delay the board
    // adds.
    timer.start();
    QVERIFY(line.write(written));
    // Up to 3 s are allowed for the expected bytes, and a late or split reply is held to a lower
    // bound only. For rows that expect nothing, the short read at the end is the real check.
    QCOMPARE(line.read(expected.size(), 3000), expected);
    QVERIFY(timer.elapsed() >= minMs);
    // Long enough for a reply that should not come.
    QCOMPARE(line.read(1, 300), QByteArray());
}

// Deaf for the delay after the device opens, as a board that resets on open.
void tst_Sonarboard::bootDelay()
{
    const QString device = start({"--boot-delay", "500"});
    QVERIFY2(!device.isEmpty(), board.readAllStandardError().constData());
    QElapsedTimer timer;
    QVERIFY(line.open(device));
    timer.start();
    QByteArray reply;
    // A request sent while the board is deaf brings nothing, so it is repeated after each 50 ms
    // read until a reply comes or 5 s are over. A board that answered too early would end the loop
    // at once and fail the 500 ms check.
    while (reply.isEmpty() && timer.elapsed() < 5000) {
        QVERIFY(line.write(protocol::request(CMD_INIT, 0)));
        reply = line.read(protocol::ReplySize, 50);
    }
    QCOMPARE(reply.left(protocol::ReplySize), protocol::initReply(1, 0));
    QVERIFY2(timer.elapsed() >= 500, qPrintable(QString::number(timer.elapsed())));
}

// The same seed gives the same noisy ranges in another run.
void tst_Sonarboard::seededNoiseRepeats()
{
    const QByteArray look = protocol::request(CMD_SERVO, 90) + protocol::request(CMD_MEASURE, 0);
    // Each call is a complete run of the program with ten looks. If the board does not start, the
    // result is empty, which the size check on the first run turns into a failure.
    const auto run = [&](const QStringList &arguments) {
        const QString device = start(arguments);
        QByteArray replies;
        if (!device.isEmpty() && line.open(device)) {
            for (int shot = 0; shot < 10; ++shot) {
                line.write(look);
                replies += line.read(2 * protocol::ReplySize, 3000);
            }
        }
        // The board has to be gone before the next call starts it again through the same QProcess.
        cleanup();
        return replies;
    };
    const QByteArray noisy = run({"--noise", "5", "--seed", "3"});
    // Ten looks of two replies each: a short first run would make the comparisons that follow
    // meaningless.
    QCOMPARE(noisy.size(), 10 * 2 * protocol::ReplySize);
    QCOMPARE(run({"--noise", "5", "--seed", "3"}), noisy);
    // Another seed, and then no noise at all, must give other bytes; otherwise equal runs would
    // prove only that the noise is never applied.
    QVERIFY(run({"--noise", "5", "--seed", "4"}) != noisy);
    QVERIFY(run({}) != noisy);
}

// The board's side of the line: what it read and what it wrote.
void tst_Sonarboard::traces()
{
    const QString file = dir.filePath(QStringLiteral("board-trace.txt"));
    // Flipping every second reply puts one good and one bad checksum into the same trace.
    const QString device = start({"--trace", file, "--flip-bit", "2"});
    QVERIFY2(!device.isEmpty(), board.readAllStandardError().constData());
    QVERIFY(line.open(device));
    const QByteArray init = protocol::request(CMD_INIT, 0);
    QVERIFY(line.write(init + init));
    QCOMPARE(line.read(2 * protocol::ReplySize, 3000).size(), 2 * protocol::ReplySize);
    // The process is killed, so whatever it still held in a buffer would be lost: the trace passes
    // only if its lines are in the file by the time the replies have been read and the board is
    // stopped.
    cleanup();

    QFile trace(file);
    QVERIFY(trace.open(QIODevice::ReadOnly));
    QStringList lines;
    for (const QString &text : QString::fromUtf8(trace.readAll()).split('\n', Qt::SkipEmptyParts))
        lines << text.section(QLatin1Char(' '), 1, -1, QString::SectionSkipEmpty);
    QByteArray flipped = protocol::initReply(1, 0);
    flipped[3] = char(flipped.at(3) ^ 0x20);
    // Both requests go out in one write and are expected as a single "<-" line of eight bytes,
    // while each reply has a line of its own. "suma dobra" is a good checksum and "suma zla" a bad
    // one.
    QCOMPARE(lines,
             QStringList({"== " + device,
                          "<- 55 0B 00 23 55 0B 00 23  | CMD_INIT, suma dobra; CMD_INIT, "
                          "suma dobra",
                          "-> " + protocol::initReply(1, 0).toHex(' ').toUpper() +
                              "  | ST_INIT_OK, suma dobra",
                          "-> " + flipped.toHex(' ').toUpper() + "  | ST_INIT_OK, suma zla"}));
}

void tst_Sonarboard::stopsCleanlyOnSignal_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("staleLink");

    QTest::newRow("SIGTERM") << SIGTERM << false;
    QTest::newRow("SIGINT") << SIGINT << false;
    QTest::newRow("replacing a stale link") << SIGTERM << true;
}

void tst_Sonarboard::stopsCleanlyOnSignal()
{
    QFETCH(int, signal);
    QFETCH(bool, staleLink);

    const QString link = dir.filePath(QStringLiteral("sonar"));
    // Creating the link fails if the name is taken, so this row also depends on the rows before it
    // having left no link.
    if (staleLink)
        QVERIFY(QFile::link(goneTerminal(), link));
    const QString device = start({"--link", link});
    QVERIFY2(!device.isEmpty(), board.readAllStandardError().constData());
    QCOMPARE(QFile::symLinkTarget(link), device);

    // Opened by the link's name and not the device's, to show that the link itself can be used.
    QVERIFY(line.open(link));
    QVERIFY(line.write(protocol::request(CMD_INIT, 0)));
    QCOMPARE(line.read(protocol::ReplySize, 3000), protocol::initReply(1, 0));

    QCOMPARE(::kill(pid_t(board.processId()), signal), 0);
    QVERIFY(board.waitForFinished(5000));
    // A normal exit means that the board caught the signal and ended by itself; the signal's
    // default action would be reported as a crash.
    QCOMPARE(board.exitStatus(), QProcess::NormalExit);
    QCOMPARE(board.exitCode(), 0);
    // isSymLink() looks at the link itself. exists() would follow it to a terminal that went with
    // the board and report false even for a link left behind.
    QVERIFY(!QFileInfo(link).isSymLink());
}

void tst_Sonarboard::refusesBadStart_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    // 2 for a command line that cannot be carried out, 1 for what the system refused.
    QTest::addColumn<int>("status");

    QTest::newRow("unknown option")
        << QStringList{"--slient"} << QStringLiteral("Unknown option 'slient'; see --help") << 2;
    QTest::newRow("unexpected argument")
        << QStringList{"room.txt"} << QStringLiteral("unexpected argument \"room.txt\"") << 2;
    QTest::newRow("option without its value")
        << QStringList{"--drop"} << QStringLiteral("Missing value after '--drop'; see --help") << 2;

    const QString file = dir.filePath(QStringLiteral("taken"));
    const QString scene = dir.filePath(QStringLiteral("bad.txt"));
    QFile taken(file);
    QVERIFY(taken.open(QIODevice::WriteOnly));
    // The rows that point --link at this file, directly or through another link, must leave these
    // four bytes as they are.
    taken.write("keep");
    taken.close();
    QFile bad(scene);
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("wall 0 0 1 1\npost 1 2\n");
    bad.close();

    QTest::newRow("link over a file")
        << QStringList{"--link", file}
        << file + QStringLiteral(" exists and is not a symbolic link; not replacing it") << 1;

    // Only a link to a pseudo-terminal that is gone is replaced.
    liveTerminal = ::posix_openpt(O_RDWR | O_NOCTTY);
    // The terminal stays open until cleanupTestCase(), since closing it here would make its name a
    // gone one, which the board is allowed to replace.
    QVERIFY(liveTerminal >= 0 && ::grantpt(liveTerminal) == 0 && ::unlockpt(liveTerminal) == 0);
    const QString live = QString::fromLocal8Bit(::ptsname(liveTerminal));
    const QString gone = dir.filePath(QStringLiteral("gone"));
    const QString notTerminal = QStringLiteral(" not to a pseudo-terminal that is gone; not "
                                               "replacing it");
    // Each target fails in its own way: a terminal in use, a missing path outside /dev/pts, an
    // existing file, the same file by a relative name, and a missing name under /dev/pts that is
    // not a number.
    const struct
    {
        const char *row;
        QString link;
        QString target;
    } links[] = {
        {"link to a terminal in use", dir.filePath(QStringLiteral("live")), live},
        {"dangling link elsewhere", dir.filePath(QStringLiteral("elsewhere")), gone},
        {"link to a file", dir.filePath(QStringLiteral("tofile")), file},
        {"relative link", dir.filePath(QStringLiteral("relative")), QStringLiteral("taken")},
        {"link to a gone name under /dev/pts", dir.filePath(QStringLiteral("ptmx")),
         QStringLiteral("/dev/pts/x1")},
    };
    for (const auto &[row, link, target] : links) {
        // The target comes first and the link's name second. The message quotes the target as the
        // link stores it, so the relative row expects "is a link to taken," and not a full path.
        QVERIFY(QFile::link(target, link));
        QTest::newRow(row) << QStringList{"--link", link}
                           << link + QStringLiteral(" is a link to ") + target + "," + notTerminal
                           << 1;
    }

    // Nobody ever writes to this FIFO, so a board that simply opened it for reading would hang and
    // miss the 5 s limit in refusesBadStart().
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // One byte over the limit and nothing but blank lines, which leaves the size as the only thing
    // to refuse.
    const QString tooLarge =
        writeFile(QStringLiteral("large.txt"), QByteArray(Scene::MaxFileSize + 1, '\n'));
    // About half the size limit, so the file is read and the fault is the word itself. The message
    // may quote only its first 40 characters.
    const QString longWord = writeFile(QStringLiteral("word.txt"),
                                       "post 0 0 " + QByteArray(Scene::MaxFileSize / 2, '7') + "x");
    QTest::newRow("scene is a FIFO with no writer")
        << QStringList{"--scene", fifo} << fifo + QStringLiteral(": not a regular file") << 2;
    QTest::newRow("scene is a device") << QStringList{"--scene", "/dev/zero"}
                                       << QStringLiteral("/dev/zero: not a regular file") << 2;
    QTest::newRow("scene is a folder") << QStringList{"--scene", dir.path()}
                                       << dir.path() + QStringLiteral(": not a regular file") << 2;
    QTest::newRow("scene over 1 MiB")
        << QStringList{"--scene", tooLarge}
        << tooLarge + QStringLiteral(": larger than the 1048576 bytes (1 MiB) a scene may have")
        << 2;
    QTest::newRow("huge word quoted short")
        << QStringList{"--scene", longWord}
        << longWord + QStringLiteral(":1: \"") + QString(40, '7') + "\"... is not a number" << 2;
    QTest::newRow("bad scene") << QStringList{"--scene", scene}
                               << scene + QStringLiteral(":2: post takes 3 numbers") << 2;
    QTest::newRow("bad firmware") << QStringList{"--firmware", "256.0"}
                                  << QStringLiteral("--firmware takes MAJOR.MINOR") << 2;
    QTest::newRow("two faults") << QStringList{"--silent", "--retry"}
                                << QStringLiteral("choose at most one fault") << 2;
    QTest::newRow("drop over 100")
        << QStringList{"--drop", "101"} << QStringLiteral("--drop takes a percentage") << 2;
    // Zero is refused here and for --stray, whereas --drop 0 and --boot-delay 0 are valid and have
    // their rows in answers_data().
    QTest::newRow("flip every 0th") << QStringList{"--flip-bit", "0"}
                                    << QStringLiteral("--flip-bit takes a positive number") << 2;
    QTest::newRow("no stray bytes")
        << QStringList{"--stray", "0"} << QStringLiteral("--stray takes a number of bytes") << 2;
    QTest::newRow("boot delay in seconds")
        << QStringList{"--boot-delay", "2s"} << QStringLiteral("--boot-delay takes milliseconds")
        << 2;
    QTest::newRow("negative noise")
        << QStringList{"--noise", "-1"} << QStringLiteral("--noise takes millimetres") << 2;
    // The expected text stops after the colon because the system's reason follows it; the test
    // compares only the beginning of the message.
    QTest::newRow("trace into no folder")
        << QStringList{"--trace", dir.filePath("none/trace.txt")}
        << QStringLiteral("cannot write the trace ") + dir.filePath("none/trace.txt") + ": " << 1;
    QTest::newRow("seed not a number")
        << QStringList{"--seed", "x"} << QStringLiteral("--seed takes a number") << 2;
}

void tst_Sonarboard::refusesBadStart()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QFETCH(int, status);

    // Taken before the start, so that any file or link the refused board creates, changes or
    // removes shows up in the comparison afterwards.
    const QMap<QString, QString> before = folderContents();
    board.start(QStringLiteral(SONARBOARD), arguments);
    // A board that wrongly accepts its arguments keeps running and fails here after 5 s; cleanup()
    // then ends it.
    QVERIFY(board.waitForFinished(5000));
    QCOMPARE(board.exitCode(), status);
    const QString error = QString::fromLocal8Bit(board.readAllStandardError());
    QVERIFY2(error.startsWith(QStringLiteral("sonarboard: ") + message), qPrintable(error));
    // One line, however long the bad word.
    QVERIFY2(error.size() < 300 && error.count(QLatin1Char('\n')) == 1,
             qPrintable(error.left(300)));
    QCOMPARE(folderContents(), before);
    // Standard output stays empty: a refused start never names a device.
    QCOMPARE(board.readAllStandardOutput(), QByteArray());
    QFile taken(dir.filePath(QStringLiteral("taken")));
    QVERIFY(taken.open(QIODevice::ReadOnly));
    QCOMPARE(taken.readAll(), QByteArray("keep"));
}

void tst_Sonarboard::stopsPromptlyDuringStartUp_data()
{
    QTest::addColumn<int>("delayMs");

    // The delays spread the signal over start-up, from straight after the launch to 120 ms into
    // it.
    for (const int delay : {0, 10, 30, 60, 120})
        QTest::addRow("after %d ms", delay) << delay;
}

// A signal at any point of start-up, the reading of a large scene included,
// ends the board within a second of the reading at most, and leaves no link.
// One before the handler is in place kills it outright, which is as good.
void tst_Sonarboard::stopsPromptlyDuringStartUp()
{
    QFETCH(int, delayMs);

    QByteArray posts;
    // A line is at most 19 bytes, so stopping 64 short of the limit keeps the file below it. The
    // last number runs from 1 to 997: the first line ends in 1 and, being 17 bytes long, makes the
    // second end in 18.
    while (posts.size() < Scene::MaxFileSize - 64)
        posts += "post 1000 1000 " + QByteArray::number(posts.size() % 997 + 1) + '\n';
    const QString scene = writeFile(QStringLiteral("posts.txt"), posts);
    const QString link = dir.filePath(QStringLiteral("sonar"));

    // How long reading the scene takes on this build and machine, as a
    // sanitizer build reads many times slower.
    QElapsedTimer timer;
    // The clock starts before the process does, so the figure includes the launch as well as the
    // reading, and it is capped at about 10 s.
    timer.start();
    board.start(QStringLiteral(SONARBOARD), {"--scene", scene});
    QVERIFY(board.waitForStarted(5000));
    while (!board.readAllStandardOutput().contains("answering") && timer.elapsed() < 10000)
        board.waitForReadyRead(100);
    const qint64 readingMs = timer.elapsed();
    board.terminate();
    // The first run must be over before the same QProcess can start the second.
    QVERIFY(board.waitForFinished(5000));

    board.start(QStringLiteral(SONARBOARD), {"--scene", scene, "--link", link});
    // Until the process has started there is no process ID to send the signal to.
    QVERIFY(board.waitForStarted(5000));
    QTest::qSleep(delayMs);
    QCOMPARE(::kill(pid_t(board.processId()), SIGINT), 0);
    timer.restart();
    QVERIFY(board.waitForFinished(15000));
    // The limit scales with the machine: if reading took 400 ms, the board has to be gone within
    // 1400 ms of the signal.
    QVERIFY2(timer.elapsed() < readingMs + 1000,
             qPrintable(
                 QStringLiteral("%1 ms, reading takes %2 ms").arg(timer.elapsed()).arg(readingMs)));
    // For a process ended by a signal, QProcess gives the signal's number as the exit code on
    // Unix. Comparing it with SIGINT accepts the early kill but not a real crash, such as a
    // segmentation fault.
    if (board.exitStatus() == QProcess::CrashExit)
        QCOMPARE(board.exitCode(), SIGINT);
    else
        QCOMPARE(board.exitCode(), 0);
    QVERIFY(!QFileInfo(link).isSymLink());
}

// A core application is enough, as nothing here draws, so the test needs no display.
QTEST_GUILESS_MAIN(tst_Sonarboard)
#include "tst_sonarboard.moc"
