// SPDX-License-Identifier: MIT
#include "boardemulator.h"
#include "fullstorage.h"
#include "linkrig.h"
#include "protocol.h"
#include "recordingreader.h"
#include "recordingwriter.h"
#include "ringlabels.h"
#include "scene.h"
#include "sweeppath.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <memory>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// What a CSV file held before a scan was told to write over it.
const QByteArray EarlierRecording = "an earlier recording\n";

bool writeEarlierRecording(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) &&
           file.write(EarlierRecording) == EarlierRecording.size();
}

struct Run
{
    int code = -1;
    QByteArray out;
    QString err;
};

QProcess *startScan(const QStringList &arguments, QObject *parent,
                    const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment(),
                    const std::function<void()> &inChild = {})
{
    auto *process = new QProcess(parent);
    process->setProcessEnvironment(env);
    if (inChild)
        process->setChildProcessModifier(inChild);
    process->start(QStringLiteral(SONARSCAN), arguments);
    return process;
}

Run finish(QProcess *process)
{
    Run run;
    if (!process->waitForFinished(60000))
        process->kill();
    process->waitForFinished();
    if (process->exitStatus() == QProcess::NormalExit)
        run.code = process->exitCode();
    run.out = process->readAllStandardOutput();
    run.err = QString::fromLocal8Bit(process->readAllStandardError());
    return run;
}

Run scan(const QStringList &arguments, QObject *parent)
{
    return finish(startScan(arguments, parent));
}

QList<int> sweepAngles(int width)
{
    QList<int> angles;
    SweepPath path(width);
    for (;;) {
        angles << path.angle();
        if (path.atEnd())
            return angles;
        path.advance();
    }
}

// Some twenty rows of a recording.
constexpr rlim_t FileSizeLimit = 1500;

// A disk that fills up some rows into the scan, made by a file size limit on
// the child; the signal it raises is ignored, so the write fails instead. Ten
// rows fit under it, an image does not.
void fillDisk()
{
    const struct rlimit limit = {FileSizeLimit, FileSizeLimit};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::signal(SIGXFSZ, SIG_IGN);
}

QByteArray contents(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// How the window is set as sonarscan's options say, through its own controls:
// the slider moves only while "widziany zakres kata" is ticked.
void setOptions(MainWindowImpl &window, const QStringList &options)
{
    const int widthAt = options.indexOf("--width");
    const int width = widthAt < 0 ? 180 : options.at(widthAt + 1).toInt();
    window.siatka->setChecked(options.contains("--grid"));
    window.ograniczenie->setChecked(!options.contains("--no-filter"));
    window.ograniczenie_serwa->setChecked(true);
    window.obszar->setValue(width);
    window.ograniczenie_serwa->setChecked(options.contains("--sector"));
}

QString saveFromWindow(MainWindowImpl &window, const QString &fileName)
{
    window.setSaveFileDialog([fileName](QWidget *, const QString &, const QString &,
                                        const QString &) { return fileName; });
    window.actionZapisz_jako->trigger();
    return fileName;
}

} // namespace

class tst_Sonarscan : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void csvRows_data();
    void csvRows();
    void pngMatchesWindow_data();
    void pngMatchesWindow();
    void exitStatus_data();
    void exitStatus();
    void trace_data();
    void trace();
    void traceFillsDisk();
    void portAccess_data();
    void portAccess();
    void staleLockClearedOnce();
    void bootWait_data();
    void bootWait();
    void csvInPlace_data();
    void csvInPlace();
    void csvNewFile_data();
    void csvNewFile();
    void csvSyncedAndWholeThroughSignals();
    void readerLeavesPipe();
    void readerStops_data();
    void readerStops();
    void pngTarget_data();
    void pngTarget();
    void runsWithoutDisplay();
    void progressLine_data();
    void progressLine();
    void fromMatchesReopen_data();
    void fromMatchesReopen();
    void framesFollowShots();
    void fromBadInput_data();
    void fromBadInput();
    void pictureSize_data();
    void pictureSize();
    void pictureSizeRefused_data();
    void pictureSizeRefused();
    void trailsMatchWindow_data();
    void trailsMatchWindow();
    void framesFadeAtTheRecordingsPace();
    void trailsRefused_data();
    void trailsRefused();
};

// The window under test may keep recordings: never in the user's documents.
void tst_Sonarscan::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void tst_Sonarscan::csvRows_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QList<int>>("angles");
    QTest::addColumn<bool>("filter");

    QTest::newRow("sweep") << QStringList{"--demo", "--sweep", "--csv", "-"} << sweepAngles(180)
                           << true;
    QTest::newRow("width 40") << QStringList{"--demo", "--width", "40", "--csv", "-"}
                              << sweepAngles(40) << true;
    QTest::newRow("shots") << QStringList{"--demo", "--shots", "5", "--angle", "30", "--csv", "-"}
                           << QList<int>(5, 30) << true;
    QTest::newRow("no filter") << QStringList{"--demo", "--shots", "3", "--no-filter", "--csv", "-"}
                               << QList<int>(3, 90) << false;
    // With neither --csv nor --png the recording goes to standard output.
    QTest::newRow("no output named")
        << QStringList{"--demo", "--shots", "2"} << QList<int>(2, 90) << true;
}

// Every row is what the window records for the demo room's reply at its angle,
// one shot every 20 ms.
void tst_Sonarscan::csvRows()
{
    QFETCH(QStringList, arguments);
    QFETCH(QList<int>, angles);
    QFETCH(bool, filter);

    const Run run = scan(arguments, this);
    QCOMPARE(run.code, 0);
    QVERIFY2(!run.err.contains("sonarscan") && !run.err.contains('\r'), qPrintable(run.err));
    RecordingReader reader;
    QVERIFY2(reader.parse(run.out), qPrintable(reader.errorString()));
    QCOMPARE(reader.cutLine(), 0);
    QVERIFY(reader.metadata().device.startsWith("demo (/dev/pts/"));
    QCOMPARE(reader.metadata().firmware, QStringLiteral("1.0"));
    const QList<RecordingRow> &rows = reader.rows();
    QCOMPARE(rows.size(), angles.size());

    const Scene room = Scene::defaultRoom();
    for (int i = 0; i < rows.size(); ++i) {
        const RecordingRow &row = rows[i];
        QCOMPARE(row.angle, angles[i]);
        const auto [left, right] = room.ranges(angles[i]);
        QCOMPARE(row.measured, true);
        QCOMPARE(row.left, left);
        QCOMPARE(row.right, right);
        const RecordingRow expected = RecordingRow::measurement(0, row.angle, left, right, filter);
        QCOMPARE(row.filter, filter);
        QCOMPARE(row.plotted, expected.plotted);
        QVERIFY(qAbs(row.position.x() - expected.position.x()) <= 0.0005);
        QVERIFY(qAbs(row.position.y() - expected.position.y()) <= 0.0005);
    }
    QCOMPARE(rows.first().timeMs, 0);
    // Whole milliseconds apart, each gap reads at least 19.
    QVERIFY2(rows.last().timeMs >= 19 * (rows.size() - 1),
             qPrintable(QString::number(rows.last().timeMs)));
}

void tst_Sonarscan::pngMatchesWindow_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::newRow("as the window starts") << QStringList();
    QTest::newRow("grid, sector, width 90") << QStringList{"--grid", "--sector", "--width", "90"};
    QTest::newRow("no filter, width 40 without its sector")
        << QStringList{"--no-filter", "--width", "40", "--grid"};
}

namespace {

// The demo room, but every third angle the right sensor reads 600 counts
// more, which the difference test drops.
std::pair<int, int> unevenRoom(int angle)
{
    static const Scene room = Scene::defaultRoom();
    auto [left, right] = room.ranges(angle);
    if (angle % 3 == 0 && right != RAW_OUT_OF_RANGE)
        right = qMin(right + 600, RAW_OUT_OF_RANGE - 1);
    return {left, right};
}

} // namespace

// The same sweep of the same room, by the window and by sonarscan at once, each
// against a board of its own: sonarscan's image is the one "Zapisz" writes,
// pixel for pixel.
void tst_Sonarscan::pngMatchesWindow()
{
    QFETCH(QStringList, options);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    BoardEmulator scanBoard;
    scanBoard.setRangeModel(&unevenRoom);
    QVERIFY(scanBoard.start());
    QProcess *process = startScan(
        QStringList{"--port", scanBoard.portName(), "--png", dir.filePath("scan.png")} + options,
        this);

    BoardEmulator board;
    board.setRangeModel(&unevenRoom);
    QVERIFY(board.start());
    MainWindowImpl window;
    setOptions(window, options);
    rig::choose(window, board);
    QVERIFY(rig::logLines(window).last().startsWith("Inicjacja powiodla sie"));
    window.pomiar_seria->click();
    QTRY_VERIFY_WITH_TIMEOUT(window.pomiar_seria->isEnabled(), 20000);
    QCOMPARE(board.repliesSent(), 1 + 2 * (2 * window.obszar->value() + 1));
    const QImage fromWindow(saveFromWindow(window, dir.filePath("window.png")));

    const Run run = finish(process);
    QCOMPARE(run.code, 0);
    const QImage fromScan(dir.filePath("scan.png"));
    QVERIFY(!fromWindow.isNull());
    QCOMPARE(fromScan.size(), fromWindow.size());
    QCOMPARE(fromScan.convertToFormat(QImage::Format_ARGB32),
             fromWindow.convertToFormat(QImage::Format_ARGB32));
}

enum class Setup {
    NoDevice,
    SilentBoard,
    Vanishing,
    DroppingReplies,
    DroppingOneReply,
    DroppingRepliesImageFails,
    Usage,
    Interrupt,
    InterruptHandshake,
    FullDisk
};
Q_DECLARE_METATYPE(Setup)

void tst_Sonarscan::exitStatus_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QStringList>("arguments"); // "@" is the board's device
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("replaced"); // the earlier CSV file gave way to the rows taken

    QTest::newRow("no such device")
        << Setup::NoDevice << QStringList{"--port", "@"} << 1 << "Powod: " << false;
    QTest::newRow("silent board") << Setup::SilentBoard << QStringList{"--port", "@"} << 1
                                  << "brak odpowiedzi na inicjacje" << false;
    QTest::newRow("device vanishing mid-sweep")
        << Setup::Vanishing << QStringList{"--port", "@"} << 1 << "Urzadzenie odlaczone po" << true;
    QTest::newRow("board dropping replies")
        << Setup::DroppingReplies << QStringList{"--port", "@", "--shots", "10"} << 3
        << "sonarscan: 3 z 10 strzalow bez odpowiedzi\n"
        << true;
    QTest::newRow("one lost reply")
        << Setup::DroppingOneReply << QStringList{"--port", "@", "--shots", "10"} << 3
        << "sonarscan: 1 z 10 strzalow bez odpowiedzi\n"
        << true;
    QTest::newRow("image not written after lost replies")
        << Setup::DroppingRepliesImageFails
        << QStringList{"--port", "@", "--shots", "10", "--png", "%/room.png"} << 4
        << "Nie mozna zapisac pliku %/room.png" << true;
    QTest::newRow("usage error") << Setup::Usage << QStringList{"--demo", "--width", "30"} << 2
                                 << "--width" << false;
    QTest::newRow("disk full mid-sweep")
        << Setup::FullDisk << QStringList{"--demo"} << 4 << "Nie mozna zapisac pliku " << false;
    QTest::newRow("SIGINT") << Setup::Interrupt << QStringList{"--demo"} << 130 << "przerwano po"
                            << true;
    QTest::newRow("SIGINT during the handshake")
        << Setup::InterruptHandshake << QStringList{"--port", "@"} << 130
        << "sonarscan: przerwano po 0 z 361 strzalow\n"
        << false;
}

// Whatever ends the scan, the CSV file holds an earlier recording or a clean
// one of the rows taken, and nothing half-written is left beside it.
void tst_Sonarscan::exitStatus()
{
    QFETCH(Setup, setup);
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, message);
    QFETCH(bool, replaced);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString csv = dir.filePath("room.csv");
    QVERIFY(writeEarlierRecording(csv));
    BoardEmulator board;
    board.setScene(Scene::defaultRoom());
    if (setup == Setup::SilentBoard)
        board.setFault(BoardEmulator::Fault::Silent);
    const int dropped = setup == Setup::DroppingOneReply ? 1 : 3;
    const bool dropping = setup == Setup::DroppingReplies || setup == Setup::DroppingOneReply ||
                          setup == Setup::DroppingRepliesImageFails;
    if (dropping) {
        BoardEmulator::FaultSpec fault;
        fault.kind = BoardEmulator::Fault::Silent;
        fault.count = dropped;
        fault.command = CMD_MEASURE;
        board.setFault(fault);
    }
    // The handshake's reply is held back until the Ctrl-C is sent, so that
    // the signal comes during the handshake however slow the machine is; the
    // reply that follows it does not start the scan.
    if (setup == Setup::InterruptHandshake)
        board.setFault(BoardEmulator::Fault::Silent, 1);
    QVERIFY(board.start());
    const QString device =
        setup == Setup::NoDevice ? dir.filePath("ttyNoSuchBoard") : board.portName();
    arguments.replaceInStrings(QRegularExpression("^@$"), device);
    arguments.replaceInStrings(QRegularExpression("^%"), dir.path());
    message.replace(QLatin1Char('%'), dir.path());
    QProcess *process = startScan(
        arguments + QStringList{"--csv", csv}, this, QProcessEnvironment::systemEnvironment(),
        setup == Setup::FullDisk || setup == Setup::DroppingRepliesImageFails
            ? std::function<void()>(fillDisk)
            : nullptr);

    if (setup == Setup::Vanishing) {
        QVERIFY(board.waitForReplies(1 + 2 * 30, 20000));
        board.vanish();
    }
    if (setup == Setup::Interrupt) {
        QTRY_VERIFY_WITH_TIMEOUT(QDir(dir.path()).entryList(QDir::Files).size() == 2, 10000);
        const QString part = dir.filePath(QDir(dir.path()).entryList({"room.csv.*"}).value(0));
        QTRY_VERIFY_WITH_TIMEOUT(contents(part).count('\n') > 20, 10000);
        QCOMPARE(::kill(process->processId(), SIGINT), 0);
    }
    if (setup == Setup::InterruptHandshake) {
        QVERIFY(board.waitForRequests(1, 10000));
        QCOMPARE(::kill(process->processId(), SIGINT), 0);
        board.inject(protocol::initReply(1, 0));
    }
    const Run run = finish(process);
    QCOMPARE(run.code, code);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    const QStringList lines =
        run.err.split('\n', Qt::SkipEmptyParts).filter(QRegularExpression("^sonarscan"));
    if (code == 2)
        QVERIFY2(lines.size() == 1 && lines.first().contains("--help"), qPrintable(run.err));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList("room.csv"));
    // The servo never moved: the requests were the handshake's alone.
    if (setup == Setup::InterruptHandshake) {
        for (const QByteArray &request : board.requests())
            QCOMPARE(quint8(request.at(1)), quint8(CMD_INIT));
    }
    if (!replaced) {
        QCOMPARE(contents(csv), EarlierRecording);
        return;
    }
    RecordingReader reader;
    QVERIFY2(reader.read(csv), qPrintable(reader.errorMessage(csv)));
    QCOMPARE(reader.cutLine(), 0);
    const QList<RecordingRow> &rows = reader.rows();
    QVERIFY(!rows.isEmpty());
    if (dropping) {
        QCOMPARE(rows.size(), 10);
        for (int i = 0; i < rows.size(); ++i)
            QCOMPARE(rows[i].measured, i >= dropped);
        return;
    }
    // A prefix of the sweep: the shot the device went with left no row.
    QVERIFY(rows.size() < 361);
    const QList<int> angles = sweepAngles(180);
    for (int i = 0; i < rows.size(); ++i) {
        QCOMPARE(rows[i].angle, angles[i]);
        QVERIFY(rows[i].measured);
    }
    QVERIFY2(run.err.contains(QStringLiteral(" po %1 z 361 strzalow").arg(rows.size())),
             qPrintable(run.err));
}

void tst_Sonarscan::trace_data()
{
    // "@": a file in the test's folder; "%": a FIFO there with a reader; "!": one without
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("reason");

    QTest::newRow("file") << "@" << 0 << QString();
    QTest::newRow("standard error") << "-" << 0 << QString();
    QTest::newRow("FIFO with a reader") << "%" << 0 << QString();
    QTest::newRow("folder missing")
        << "@/no/such/folder/trace.txt" << 4 << "No such file or directory";
    QTest::newRow("FIFO nobody reads") << "!" << 4 << "No such device or address";
}

// The line as the link saw it, or no scan at all when it cannot be traced:
// the board untouched, nothing left beside the CSV.
void tst_Sonarscan::trace()
{
    QFETCH(QString, target);
    QFETCH(int, code);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fifo = dir.filePath("trace.fifo");
    int reader = -1;
    if (target == "%" || target == "!") {
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        target = fifo;
    }
    if (code == 0 && target == fifo)
        QVERIFY((reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK)) >= 0);
    target.replace("@", dir.filePath("trace.txt"));
    BoardEmulator board;
    board.setScene(Scene::defaultRoom());
    QVERIFY(board.start());
    const Run run = scan({"--port", board.portName(), "--shots", "2", "--trace", target, "--csv",
                          dir.filePath("room.csv")},
                         this);
    QByteArray traced;
    char buffer[4096];
    for (ssize_t n; reader >= 0 && (n = ::read(reader, buffer, sizeof buffer)) > 0;)
        traced.append(buffer, n);
    if (reader >= 0)
        ::close(reader);
    QCOMPARE(run.code, code);
    if (code != 0) {
        QVERIFY2(run.err.contains("sonarscan: Nie mozna zapisac sladu " + target + ": " + reason),
                 qPrintable(run.err));
        QCOMPARE(board.requests().size(), 0);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::System),
                 target == fifo ? QStringList("trace.fifo") : QStringList());
        return;
    }
    const QString trace = target == "-"    ? run.err
                          : target == fifo ? QString::fromUtf8(traced)
                                           : QString::fromUtf8(contents(target));
    const QStringList lines = trace.split('\n').filter(QRegularExpression("^ *\\d+ (->|<-|==) "));
    // The open, then the handshake and two shots, a request and its reply each.
    QCOMPARE(lines.size(), 1 + 2 * 5);
    QVERIFY2(lines.at(1).endsWith("-> 55 0B 00 23  | CMD_INIT, suma dobra"), qPrintable(trace));
    QVERIFY2(lines.last().contains(QRegularExpression("<- 55 0C( [0-9A-F]{2}){5}  \\| status "
                                                      "0x0C, suma dobra$")),
             qPrintable(trace));
}

// A real disk that fills up some hundreds of shots into the scan: the scan
// ends there as after any failed write, with the system's reason, and the
// rows taken so far are put in place.
void tst_Sonarscan::traceFillsDisk()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FullFileSystem disk(dir.path());
    REQUIRE_MADE(disk.isMounted(), disk.errorString());
    const QString trace = disk.filePath("trace.txt");
    const QString csv = dir.filePath("room.csv");
    const Run run = scan(
        {"--demo", "--shots", "3000", "--interval", "0", "--quiet", "--trace", trace, "--csv", csv},
        this);
    QCOMPARE(run.code, 4);
    QVERIFY2(run.err.contains("sonarscan: Nie mozna zapisac sladu " + trace + ": " +
                              qt_error_string(ENOSPC) + "\n"),
             qPrintable(run.err));
    RecordingReader reader;
    QVERIFY2(reader.read(csv), qPrintable(reader.errorMessage(csv)));
    QVERIFY(reader.rows().size() > 10 && reader.rows().size() < 3000);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList("room.csv"));
}

enum class Access { HeldByAnother, InLockFolder, Refused };
Q_DECLARE_METATYPE(Access)

namespace {

// Shell words writing a lock of the toolkit's kind, naming a process, the
// program and a host, as the device's lock file ("@" in `locks` below).
QString lockFile(const QString &pid, const QString &host)
{
    return "printf '" + pid + "\\nsonarscan\\n%s\\n' " + host + " > @";
}

const QString ThisHost = QStringLiteral("\"$(cat /proc/sys/kernel/hostname)\"");

} // namespace

void tst_Sonarscan::portAccess_data()
{
    QTest::addColumn<Access>("access");
    QTest::addColumn<QString>("locks"); // shell commands in the scan's own lock folder
    QTest::addColumn<QString>("runAs"); // a user other than root, with the device open to all
    QTest::addColumn<QString>("group"); // the device's, for Refused
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("reason"); // "@" the device, "#" the holder's PID

    const QString busy = QStringLiteral("Powod: @ jest uzywane przez inny program");
    const QString dead = lockFile("999999999", ThisHost);
    QTest::newRow("held by another scan")
        << Access::HeldByAnother << QString() << QString() << QString() << 1 << busy + " (PID #)";
    QTest::newRow("lock of a process that is gone")
        << Access::InLockFolder << dead << QString() << QString() << 0 << QString();
    // Newer than the toolkit's 30 s for a lock it cannot read.
    QTest::newRow("empty removal lock of a killed client")
        << Access::InLockFolder << dead + " && : > @.rmlock && touch -d '5 seconds ago' @.rmlock"
        << QString() << QString() << 0 << QString();
    QTest::newRow("removal lock still being written")
        << Access::InLockFolder << dead + " && : > @.rmlock && touch -d '+20 seconds' @.rmlock"
        << QString() << QString() << 1 << busy;
    QTest::newRow("lock of another host")
        << Access::InLockFolder << lockFile("999999999", "other.example") << QString() << QString()
        << 1 << busy;
    // A process that this user may not signal is running all the same.
    QTest::newRow("lock of another user's process")
        << Access::InLockFolder << lockFile("1", ThisHost) << "nobody" << QString() << 1
        << busy + " (PID 1)";
    QTest::newRow("refused, group dialout")
        << Access::Refused << QString() << "nobody"
        << "dialout" << 1
        << "Powod: @: Permission denied\nsonarscan: Dodaj uzytkownika do grupy dialout (sudo "
           "usermod -aG dialout $USER) i zaloguj sie ponownie";
    QTest::newRow("refused, group root") << Access::Refused << QString() << "nobody"
                                         << "root" << 1 << "Powod: @: Permission denied";
}

namespace {

// The lock file's name for a device, as the serial port library makes it.
QString lockName(const QString &device)
{
    return "LCK.." + device.mid(5).replace('/', '_');
}

// `program` with `arguments` in a lock folder of its own (a tmpfs on
// /run/lock in a mount namespace, open to every user as the machine's is),
// after the shell commands `locks` ran there, as `user` when one is named: a
// lock that another test's killed child left in the machine's folder plays
// no part.
QStringList inOwnLockFolder(const QString &locks, const QString &user, const QString &program,
                            const QStringList &arguments)
{
    QString script = QStringLiteral("mount -t tmpfs -o mode=1777 tmpfs /run/lock && cd /run/lock");
    if (!locks.isEmpty())
        script += " && " + locks;
    script += user.isEmpty() ? QStringLiteral(" && exec \"$0\" \"$@\"")
                             : " && exec setpriv --reuid=" + user +
                                   " --regid=nogroup --clear-groups \"$0\" \"$@\"";
    return QStringList{"-m", "sh", "-c", script, program} + arguments;
}

} // namespace

// A busy device is not a permission problem, a dead program's lock is no
// obstacle and a live one's is never taken, and group advice is given only
// where a group would help. The refusal is made by running the scan as nobody.
void tst_Sonarscan::portAccess()
{
    QFETCH(Access, access);
    QFETCH(QString, locks);
    QFETCH(QString, runAs);
    QFETCH(QString, group);
    QFETCH(int, code);
    QFETCH(QString, reason);

    BoardEmulator board;
    board.setScene(Scene::defaultRoom());
    if (access == Access::HeldByAnother)
        board.setFault(BoardEmulator::Fault::Silent);
    QVERIFY(board.start());
    const QString device = board.portName();
    const QStringList scanArguments = {"--port", device, "--shots", "1", "--quiet"};
    std::unique_ptr<QProcess> holder;
    if (access == Access::HeldByAnother) {
        holder.reset(startScan(scanArguments + QStringList{"--boot-wait", "20000"}, nullptr));
        QVERIFY(board.waitForRequests(1, 10000));
    }
    if (!runAs.isEmpty()) {
        const QByteArray path = QFile::encodeName(device);
        const struct group *entry =
            group.isEmpty() ? nullptr : ::getgrnam(group.toLatin1().constData());
        QVERIFY(group.isEmpty() || entry);
        QCOMPARE(::chown(path.constData(), 0, entry ? entry->gr_gid : 0), 0);
        QCOMPARE(::chmod(path.constData(), group.isEmpty() ? 0666 : 0660), 0);
    }
    QString program = QStringLiteral(SONARSCAN);
    QStringList arguments = scanArguments;
    if (access != Access::HeldByAnother) {
        arguments = inOwnLockFolder(QString(locks).replace('@', lockName(device)), runAs, program,
                                    scanArguments);
        program = "unshare";
    }
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.start(program, arguments);
    QVERIFY2(process.waitForFinished(20000), qPrintable(program));
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    const qint64 holderPid = holder ? holder->processId() : 0;
    if (holder) {
        ::kill(pid_t(holderPid), SIGTERM);
        QVERIFY(holder->waitForFinished(5000));
    }
    QVERIFY2(process.exitCode() == code, qPrintable(err));
    QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
    if (code == 0)
        return;
    reason.replace('@', device);
    reason.replace('#', QString::number(holderPid));
    QVERIFY2(err.endsWith("sonarscan: " + reason + "\n"), qPrintable(err));
    QVERIFY2(group == "dialout" || !err.contains("Dodaj"), qPrintable(err));
}

// Two scans clear a dead program's lock at once, the first held up by strace
// just as it removes the lock, the second started then: one scan gets the
// device and the other is told that it is busy. Removing the lock without the
// removal lock, the first would delete the one the second had just taken, and
// both would hold the device.
void tst_Sonarscan::staleLockClearedOnce()
{
    BoardEmulator board;
    board.setScene(Scene::defaultRoom());
    QVERIFY(board.start());
    const QString device = board.portName();
    const QString lock = lockName(device);
    const QString scan = QStringLiteral(SONARSCAN) + " --port " + device +
                         " --shots 20 --interval 20 --quiet --csv /dev/null";
    // The held scan's first removal of the lock file waits 1.5 s as it starts.
    // LeakSanitizer cannot look at a process that strace holds: a sanitized
    // build's scans leave it off here.
    const QString script =
        "export ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\"; "
        "mount -t tmpfs -o mode=1777 tmpfs /run/lock && cd /run/lock || exit 9; " +
        lockFile("999999999", ThisHost).replace('@', lock) +
        "; strace -qq -o held.txt -P /run/lock/" + lock + " -P /var/lock/" + lock +
        " -e trace=unlink,unlinkat -e inject=unlink,unlinkat:delay_enter=1500000:when=1 " + scan +
        " 2> held.err & i=0; until grep -q unlink held.txt 2>/dev/null; do i=$((i+1)); "
        "[ $i -lt 1000 ] || exit 9; sleep 0.01; done; " +
        scan +
        " 2> second.err; second=$?; wait $!; held=$?; "
        "echo \"$held $second\"; cat held.err second.err";
    QProcess process;
    process.start("unshare", {"-m", "sh", "-c", script});
    QVERIFY(process.waitForFinished(30000));
    const QStringList out =
        QString::fromLocal8Bit(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    const QString all = out.join('\n') + QString::fromLocal8Bit(process.readAllStandardError());
    QVERIFY2(process.exitCode() == 0 && !out.isEmpty(), qPrintable(all));
    const QStringList codes = out.first().split(' ');
    QVERIFY2(codes.count("0") == 1 && codes.count("1") == 1, qPrintable(all));
    QVERIFY2(out.contains("sonarscan: Powod: " + device + " jest uzywane przez inny program"),
             qPrintable(all));
    QVERIFY2(!all.contains("odlaczone"), qPrintable(all));
}

void tst_Sonarscan::bootWait_data()
{
    QTest::addColumn<int>("bootDelayMs");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("signal"); // sent once the board has been greeted `greetings` times
    QTest::addColumn<int>("greetings");
    QTest::addColumn<int>("code");
    // From the start, from a silent board's first greeting, or from the signal.
    QTest::addColumn<int>("mostMs");
    QTest::addColumn<QString>("message");

    const QString silent = QStringLiteral("sonarscan: Powod: plytka nie wyslala ani jednego bajtu");
    QTest::newRow("board booting 1.5 s")
        << 1500 << false << QStringList() << 0 << 0 << 0 << 10000 << QString();
    // The 2500 ms wait and the last greeting's 600 ms window, and the end of
    // the process, well before a further greeting's window.
    QTest::newRow("silent board") << 0 << true << QStringList() << 0 << 0 << 1 << 3500
                                  << silent + " w ciagu 2500 ms od otwarcia portu\n";
    QTest::newRow("silent board, --boot-wait 0")
        << 0 << true << QStringList{"--boot-wait", "0"} << 0 << 0 << 1 << 1500 << silent + "\n";
    QTest::newRow("board booting 1.5 s, --boot-wait 0")
        << 1500 << false << QStringList{"--boot-wait", "0"} << 0 << 0 << 1 << 1500 << silent + "\n";
    const QString interrupted = QStringLiteral("sonarscan: przerwano po 0 z 1 strzalow\n");
    QTest::newRow("SIGINT in the wait")
        << 0 << true << QStringList() << SIGINT << 2 << 130 << 1000 << interrupted;
    QTest::newRow("SIGTERM in the wait")
        << 0 << true << QStringList() << SIGTERM << 2 << 143 << 1000 << interrupted;
    QTest::newRow("SIGTERM in the first greeting, --boot-wait 20000")
        << 0 << true << QStringList{"--boot-wait", "20000"} << SIGTERM << 1 << 143 << 400
        << interrupted;
}

// A board that resets when its port opens is greeted until it answers, and
// only for a board that has said nothing; a stop signal ends the wait at once.
void tst_Sonarscan::bootWait()
{
    QFETCH(int, bootDelayMs);
    QFETCH(bool, silent);
    QFETCH(QStringList, options);
    QFETCH(int, signal);
    QFETCH(int, greetings);
    QFETCH(int, code);
    QFETCH(int, mostMs);
    QFETCH(QString, message);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString csv = dir.filePath("room.csv");
    QVERIFY(writeEarlierRecording(csv));
    BoardEmulator board;
    board.setScene(Scene::defaultRoom());
    board.setBootDelay(bootDelayMs);
    if (silent)
        board.setFault(BoardEmulator::Fault::Silent);
    QVERIFY(board.start());
    QElapsedTimer timer;
    timer.start();
    QProcess *process = startScan(
        QStringList{"--port", board.portName(), "--shots", "1", "--csv", csv} + options, this);
    if (signal != 0) {
        QVERIFY(board.waitForRequests(greetings, 10000));
        QCOMPARE(::kill(process->processId(), signal), 0);
        timer.restart();
    }
    // A silent board's wait is timed from its first greeting, without the
    // start of a process that a busy machine or the sanitizers slow down.
    if (silent && signal == 0) {
        QVERIFY(board.waitForRequests(1, 10000));
        timer.restart();
    }
    const Run run = finish(process);
    QVERIFY2(timer.elapsed() <= mostMs, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(run.code, code);
    QVERIFY2(message.isEmpty() ? !run.err.contains("sonarscan:") : run.err.endsWith(message),
             qPrintable(run.err));
    if (code != 0) {
        QCOMPARE(contents(csv), EarlierRecording);
        return;
    }
    // Greeted once it could hear: the greetings it slept through were not heard.
    int heard = 0;
    for (const QByteArray &request : board.requests())
        heard += request == protocol::request(CMD_INIT, 0);
    QCOMPARE(heard, 1);
    QVERIFY(contents(csv).contains("# firmware 1.0"));
}

enum class Target { Fifo, FifoNobodyReads, Link, DeviceFull, ClosedOutput };
Q_DECLARE_METATYPE(Target)

void tst_Sonarscan::csvInPlace_data()
{
    QTest::addColumn<Target>("target");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");

    QTest::newRow("FIFO with a reader") << Target::Fifo << 0 << QString();
    QTest::newRow("FIFO nobody reads")
        << Target::FifoNobodyReads << 4 << "Nie mozna zapisac pliku @: No such device or address";
    QTest::newRow("link to a file") << Target::Link << 0 << QString();
    QTest::newRow("the full device")
        << Target::DeviceFull << 4 << "Nie mozna zapisac pliku @: No space left on device";
    QTest::newRow("closed standard output")
        << Target::ClosedOutput << 4 << "Nie mozna zapisac pliku @: Bad file descriptor";
}

// What --csv names and is no plain file stays what it was: a pipe or a device
// gets the rows itself, a link the file it points at; nothing is left beside.
// Watched by strace, with every other write of the scan's main thread
// interrupted by a signal before it writes a byte: the CSV is whole all the
// same, and the rows that replace an earlier file reach the disk before its
// name does.
void tst_Sonarscan::csvSyncedAndWholeThroughSignals()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // An earlier file of the name, replaced at the end.
    const QString csv = dir.filePath("room.csv");
    QVERIFY(writeEarlierRecording(csv));
    const QString trace = dir.filePath("strace.txt");
    QProcess process;
    // LeakSanitizer cannot look at a process that strace holds.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString asan = env.value("ASAN_OPTIONS");
    env.insert("ASAN_OPTIONS", (asan.isEmpty() ? QString() : asan + ':') + "detect_leaks=0");
    process.setProcessEnvironment(env);
    process.start("strace", {"-qq", "-y", "-o", trace, "-e", "trace=write,fsync,fdatasync,rename",
                             "-e", "inject=write:error=EINTR:when=1+2", SONARSCAN, "--demo",
                             "--shots", "5", "--interval", "0", "--quiet", "--csv", csv});
    QVERIFY(process.waitForFinished(30000));
    QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
    QFile written(csv);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QList<QByteArray> rows;
    for (const QByteArray &line : written.readAll().split('\n'))
        if (!line.isEmpty() && !line.startsWith('#') && line != RecordingHeader)
            rows << line;
    QCOMPARE(rows.size(), 5);

    QFile traced(trace);
    QVERIFY(traced.open(QIODevice::ReadOnly));
    const QList<QByteArray> calls = traced.readAll().split('\n');
    const auto first = [&](const QByteArray &call, const QByteArray &about) {
        for (qsizetype i = 0; i < calls.size(); ++i)
            if (calls.at(i).startsWith(call) && calls.at(i).contains(about))
                return i;
        return qsizetype(-1);
    };
    const QByteArray part = QFile::encodeName(csv) + '.';
    QVERIFY2(first("write(", "(INJECTED)") >= 0 && first("write(", part) >= 0, trace.toUtf8());
    const qsizetype synced = first("fsync(", part);
    const qsizetype named = first("rename(", part);
    QVERIFY2(synced >= 0 && named > synced, qPrintable(QString::number(synced)));
}

void tst_Sonarscan::csvInPlace()
{
    QFETCH(Target, target);
    QFETCH(int, code);
    QFETCH(QString, message);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString csv = dir.filePath("room.csv");
    const QString real = dir.filePath("real.csv");
    int reader = -1;
    if (target == Target::Fifo || target == Target::FifoNobodyReads)
        QCOMPARE(::mkfifo(QFile::encodeName(csv).constData(), 0600), 0);
    if (target == Target::Fifo)
        QVERIFY((reader = ::open(QFile::encodeName(csv).constData(), O_RDONLY | O_NONBLOCK)) >= 0);
    if (target == Target::Link) {
        QVERIFY(QFile("real.csv").link(csv));
        QVERIFY(writeEarlierRecording(real));
    }
    if (target == Target::DeviceFull) {
        csv = dir.filePath("full");
        QString why;
        REQUIRE_MADE(makeFullDevice(csv, &why), why);
    }
    if (target == Target::ClosedOutput)
        csv = QStringLiteral("-");
    struct stat before = {};
    if (target != Target::ClosedOutput)
        QCOMPARE(::lstat(QFile::encodeName(csv).constData(), &before), 0);

    const Run run = finish(startScan({"--demo", "--shots", "3", "--interval", "0", "--csv", csv},
                                     this, QProcessEnvironment::systemEnvironment(), [target] {
                                         if (target == Target::ClosedOutput)
                                             ::close(STDOUT_FILENO);
                                     }));
    QByteArray rows;
    char buffer[4096];
    for (ssize_t n; reader >= 0 && (n = ::read(reader, buffer, sizeof buffer)) > 0;)
        rows.append(buffer, n);
    if (reader >= 0)
        ::close(reader);

    QCOMPARE(run.code, code);
    const QStringList lines =
        run.err.split('\n', Qt::SkipEmptyParts).filter(QRegularExpression("^sonarscan"));
    if (!message.isEmpty())
        QCOMPARE(lines, QStringList("sonarscan: " + message.replace("@", csv)));
    if (target == Target::ClosedOutput)
        return;
    struct stat after;
    QCOMPARE(::lstat(QFile::encodeName(csv).constData(), &after), 0);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_ino, before.st_ino);
    // The header, the rows and the line saying that the replies went unchecked.
    if (target == Target::Fifo)
        QCOMPARE(rows.count('\n'), 4 + 3 + 1);
    if (target == Target::Link)
        QCOMPARE(contents(real).count('\n'), 4 + 3 + 1);
    const QStringList expected = target == Target::Link ? QStringList{"real.csv", "room.csv"}
                                 : target == Target::DeviceFull ? QStringList{"full"}
                                                                : QStringList{"room.csv"};
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::System), expected);
}

void tst_Sonarscan::csvNewFile_data()
{
    QTest::addColumn<QStringList>("arguments"); // "@" is a device that is not there
    QTest::addColumn<bool>("diskFills");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("lines"); // of the file at the end; -1: no file is left

    // The header, the rows and the line saying whether the replies were checked.
    QTest::newRow("whole scan") << QStringList{"--demo", "--shots", "100"} << false << 0
                                << 4 + 100 + 1;
    QTest::newRow("device not there") << QStringList{"--port", "@"} << false << 1 << -1;
    QTest::newRow("disk full mid-sweep") << QStringList{"--demo"} << true << 4 << -1;
}

// A file that is not there yet is written under its own name from the first
// row, for tail -f; a scan that cannot fill it leaves nothing behind.
void tst_Sonarscan::csvNewFile()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, diskFills);
    QFETCH(int, code);
    QFETCH(int, lines);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString csv = dir.filePath("new.csv");
    arguments.replaceInStrings(QRegularExpression("^@$"), dir.filePath("ttyNoSuchBoard"));
    QProcess *process = startScan(arguments + QStringList{"--csv", csv, "--quiet"}, this,
                                  QProcessEnvironment::systemEnvironment(),
                                  diskFills ? std::function<void()>(fillDisk) : nullptr);
    if (code == 0) {
        QTRY_VERIFY_WITH_TIMEOUT(contents(csv).count('\n') >= 4 + 5, 10000);
        // Seen mid-scan, not only once it is over.
        QVERIFY(contents(csv).count('\n') < 4 + 100);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList("new.csv"));
    }
    const Run run = finish(process);
    QVERIFY2(run.code == code, qPrintable(run.err));
    if (lines < 0) {
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
        return;
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList("new.csv"));
    QCOMPARE(contents(csv).count('\n'), lines);
}

namespace {

// Lock files (of the serial port's kind: the owner's PID on the first line)
// that name the process.
int locksHeldBy(qint64 pid)
{
    const QDir locks(QStringLiteral("/var/lock"));
    int held = 0;
    for (const QString &name : locks.entryList({"LCK..*"}, QDir::Files)) {
        QFile lock(locks.filePath(name));
        held +=
            lock.open(QIODevice::ReadOnly) && lock.readLine().trimmed() == QByteArray::number(pid);
    }
    return held;
}

} // namespace

// "| head -1": the reader leaves after the first line. The scan ends at its
// next row as after a failed write, with a status of its own and nothing on
// standard error; the image is saved and the port's lock removed.
void tst_Sonarscan::readerLeavesPipe()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString png = dir.filePath("scan.png");
    // A pipe of the test's own: QProcess never closes the one it reads.
    int pipe[2];
    QCOMPARE(::pipe2(pipe, O_CLOEXEC), 0);
    QProcess *process = startScan({"--demo", "--shots", "1000000", "--csv", "-", "--png", png},
                                  this, QProcessEnvironment::systemEnvironment(),
                                  [writeEnd = pipe[1]] { ::dup2(writeEnd, STDOUT_FILENO); });
    ::close(pipe[1]);
    // However the test ends, the reader leaves, and so the scan ends.
    auto leave = qScopeGuard([readEnd = pipe[0]] { ::close(readEnd); });
    QByteArray first;
    char byte;
    while (!first.endsWith('\n') && ::read(pipe[0], &byte, 1) == 1)
        first += byte;
    QVERIFY2(first.startsWith("# device "), first.constData());
    const qint64 pid = process->processId();
    QCOMPARE(locksHeldBy(pid), 1);
    leave.dismiss();
    ::close(pipe[0]);

    const Run run = finish(process);
    QCOMPARE(run.code, 141);
    QVERIFY2(!run.err.contains("sonarscan") && !run.err.contains("pipe", Qt::CaseInsensitive),
             qPrintable(run.err));
    QCOMPARE(QImage(png).size(), QSize(831, 561));
    QCOMPARE(locksHeldBy(pid), 0);
}

enum class Stalled { StandardOutput, CsvFifo, TraceFifo };
Q_DECLARE_METATYPE(Stalled)

void tst_Sonarscan::readerStops_data()
{
    QTest::addColumn<Stalled>("stalled");
    QTest::addColumn<int>("signalNumber");

    QTest::newRow("--csv -, SIGINT") << Stalled::StandardOutput << SIGINT;
    QTest::newRow("--csv FIFO, SIGTERM") << Stalled::CsvFifo << SIGTERM;
    QTest::newRow("--trace FIFO, SIGINT") << Stalled::TraceFifo << SIGINT;
}

// A paused pager: the reader takes the first line, then nothing. The scan
// waits on the full pipe until a stop signal ends it as at any other moment:
// at once, with the rows taken so far whole and the port's lock removed.
void tst_Sonarscan::readerStops()
{
    QFETCH(Stalled, stalled);
    QFETCH(int, signalNumber);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fifo = dir.filePath("stalled");
    const QString csv = dir.filePath("room.csv");
    int readEnd = -1;
    int writeEnd = -1;
    if (stalled == Stalled::StandardOutput) {
        int ends[2];
        QCOMPARE(::pipe2(ends, O_CLOEXEC), 0);
        readEnd = ends[0];
        writeEnd = ends[1];
    } else {
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        readEnd = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        QVERIFY(readEnd >= 0);
    }
    auto closeReadEnd = qScopeGuard([readEnd] { ::close(readEnd); });
    // A pipe of two pages, full after some two hundred rows.
    QVERIFY(::fcntl(readEnd, F_SETPIPE_SZ, 8192) == 8192);
    QStringList arguments{"--demo", "--shots", "1000000", "--interval", "0", "--quiet"};
    if (stalled == Stalled::StandardOutput)
        arguments << "--csv"
                  << "-";
    if (stalled == Stalled::CsvFifo)
        arguments << "--csv" << fifo;
    if (stalled == Stalled::TraceFifo)
        arguments << "--csv" << csv << "--trace" << fifo;
    QProcess *process =
        startScan(arguments, this, QProcessEnvironment::systemEnvironment(), [writeEnd] {
            if (writeEnd >= 0)
                ::dup2(writeEnd, STDOUT_FILENO);
        });
    // A writing end of the test's own tells when the pipe takes nothing more.
    const int probe = writeEnd >= 0 ? writeEnd
                                    : ::open(QFile::encodeName(fifo).constData(),
                                             O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(probe >= 0);
    auto closeProbe = qScopeGuard([probe] { ::close(probe); });
    const auto full = [probe] {
        pollfd room = {probe, POLLOUT, 0};
        return ::poll(&room, 1, 0) == 0;
    };
    const auto waiting = [readEnd] {
        int bytes = 0;
        return ::ioctl(readEnd, FIONREAD, &bytes) == 0 ? bytes : -1;
    };
    QByteArray taken;
    char byte;
    // A scan that ended before its first row says why.
    QTRY_VERIFY2_WITH_TIMEOUT(waiting() > 0,
                              process->state() == QProcess::NotRunning
                                  ? process->readAllStandardError().constData()
                                  : "the scan runs and has written nothing",
                              10000);
    while (!taken.endsWith('\n') && ::read(readEnd, &byte, 1) == 1)
        taken += byte;
    QTRY_VERIFY_WITH_TIMEOUT(full(), 10000);
    const qint64 pid = process->processId();
    QCOMPARE(locksHeldBy(pid), 1);

    QElapsedTimer sinceSignal;
    sinceSignal.start();
    QCOMPARE(::kill(pid_t(pid), signalNumber), 0);
    const bool ended = process->waitForFinished(1000);
    const qint64 tookMs = sinceSignal.elapsed();
    closeProbe.dismiss();
    ::close(probe);
    const Run run = finish(process);
    QVERIFY2(ended && tookMs < 500, qPrintable(QStringLiteral("%1 ms").arg(tookMs)));
    QCOMPARE(run.code, 128 + signalNumber);
    QCOMPARE(locksHeldBy(pid), 0);
    // Every line in the pipe is whole: a line is never cut by the stop.
    const int flags = ::fcntl(readEnd, F_GETFL);
    ::fcntl(readEnd, F_SETFL, flags & ~O_NONBLOCK);
    char buffer[4096];
    for (ssize_t n; (n = ::read(readEnd, buffer, sizeof buffer)) > 0;)
        taken.append(buffer, n);
    QVERIFY(taken.endsWith('\n'));
    const QString recording = stalled == Stalled::TraceFifo ? csv : dir.filePath("taken.csv");
    if (stalled != Stalled::TraceFifo) {
        QFile file(recording);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(taken) == taken.size());
    } else {
        const QStringList lines = QString::fromUtf8(taken).split('\n', Qt::SkipEmptyParts);
        QVERIFY(lines.size() > 20);
        for (const QString &line : lines)
            QVERIFY2(line.contains(QRegularExpression("^ *\\d+ (->|<-|==) ")), qPrintable(line));
    }
    RecordingReader reader;
    QVERIFY2(reader.read(recording), qPrintable(reader.errorMessage(recording)));
    QCOMPARE(reader.cutLine(), 0);
    QVERIFY(reader.rows().size() > 5);
    QVERIFY2(run.err.endsWith(QStringLiteral("sonarscan: przerwano po %1 z 1000000 strzalow\n")
                                  .arg(reader.rows().size())) ||
                 stalled != Stalled::TraceFifo,
             qPrintable(run.err));
}

void tst_Sonarscan::pngTarget_data()
{
    QTest::addColumn<QString>("png");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("saved"); // the image's name, or empty
    QTest::addColumn<QString>("message");

    QTest::newRow("upper-case extension") << "x.PNG" << 0 << "x.PNG" << QString();
    QTest::newRow("no extension") << "x" << 0 << "x.png" << QString();
    QTest::newRow("standard output")
        << "-" << 2 << QString() << "--png nie pisze na standardowe wyjscie";
    QTest::newRow("missing folder")
        << "missing/x" << 4 << QString()
        << "Nie mozna zapisac pliku missing/x.png: " + qt_error_string(ENOENT);
    QTest::newRow("a file for a folder")
        << "file/x.png" << 4 << QString()
        << "Nie mozna zapisac pliku file/x.png: " + qt_error_string(ENOTDIR);
    QTest::newRow("a folder") << "folder.png" << 4 << QString()
                              << "Nie mozna zapisac pliku folder.png: " + qt_error_string(EISDIR);
}

// The name --png takes, as the window's "Zapisz" takes it; an image that cannot
// be written is found before the board is asked anything.
void tst_Sonarscan::pngTarget()
{
    QFETCH(QString, png);
    QFETCH(int, code);
    QFETCH(QString, saved);
    QFETCH(QString, message);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir("folder.png"));
    QFile file(dir.filePath("file"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    BoardEmulator board;
    board.setScene(Scene::defaultRoom());
    QVERIFY(board.start());

    auto *process = new QProcess(this);
    process->setWorkingDirectory(dir.path());
    process->start(QStringLiteral(SONARSCAN),
                   {"--port", board.portName(), "--shots", "1", "--interval", "0", "--png", png});
    const Run run = finish(process);
    QCOMPARE(run.code, code);
    const QStringList lines =
        run.err.split('\n', Qt::SkipEmptyParts).filter(QRegularExpression("^sonarscan"));
    if (message.isEmpty())
        QVERIFY2(lines.isEmpty(), qPrintable(run.err));
    else
        QVERIFY2(lines.size() == 1 && lines.first().startsWith("sonarscan: " + message),
                 qPrintable(run.err));
    if (code != 0)
        QCOMPARE(board.requests().size(), 0);
    QStringList files{"file", "folder.png"};
    if (!saved.isEmpty())
        files << saved;
    files.sort();
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), files);
    if (!saved.isEmpty())
        QCOMPARE(QImage(dir.filePath(saved)).size(), QSize(831, 561));
}

// No display and no platform named: the offscreen platform, image and all.
void tst_Sonarscan::runsWithoutDisplay()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Nor a runtime folder, as under cron: the toolkit's fallback one goes in TMPDIR.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"})
        env.remove(name);
    env.insert("TMPDIR", dir.path());
    const QString png = dir.filePath("scan.png");
    const Run run = finish(
        startScan({"--demo", "--shots", "2", "--grid", "--png", png, "--csv", "-"}, this, env));
    QCOMPARE(run.code, 0);
    QVERIFY2(!run.err.contains("XDG_RUNTIME_DIR"), qPrintable(run.err));
    QCOMPARE(run.out.count('\n'), 4 + 2 + 1); // the last: "# measurement replies unchecked"
    QCOMPARE(QImage(png).size(), QSize(831, 561));
}

void tst_Sonarscan::progressLine_data()
{
    QTest::addColumn<bool>("quiet");
    QTest::newRow("on a terminal") << false;
    QTest::newRow("--quiet") << true;
}

// Standard error on a pseudo-terminal: the line is redrawn in place after
// each shot, up to the last; --quiet leaves the terminal alone.
void tst_Sonarscan::progressLine()
{
    QFETCH(bool, quiet);
    int master = -1;
    int slave = -1;
    char name[128];
    QCOMPARE(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    QStringList arguments{"--demo", "--width", "40", "--interval", "0"};
    if (quiet)
        arguments << "--quiet";
    auto *process = new QProcess(this);
    process->setStandardErrorFile(QString::fromLocal8Bit(name));
    process->start(QStringLiteral(SONARSCAN), arguments);
    const Run run = finish(process);
    ::close(slave);
    QByteArray shown;
    char buffer[4096];
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;)
        shown.append(buffer, n);
    ::close(master);

    QCOMPARE(run.code, 0);
    if (quiet) {
        QVERIFY2(!shown.contains("sonarscan"), shown.constData());
        return;
    }
    QCOMPARE(shown.count("\r\033[Ksonarscan: "), 81);
    QVERIFY2(shown.contains("\r\033[Ksonarscan: 1/81 strzalow, 1 %, uplynelo "), shown.constData());
    QVERIFY2(shown.contains("\r\033[Ksonarscan: 81/81 strzalow, 100 %, uplynelo "),
             shown.constData());
    QVERIFY2(shown.endsWith(", zostalo 0.0 s\r\n"), shown.constData());
}

namespace {

// Shots of every kind the window's open meets: the difference test on and off,
// a pair it drops, replies without a measurement, a side that heard nothing,
// a marker drawn again, and the last shot, without a reply, turning the beam
// away from the last echo.
QList<RecordingRow> mixedShots()
{
    QList<RecordingRow> rows;
    const auto at = [&rows] { return qint64(rows.size()) * 20; };
    rows << RecordingRow::measurement(at(), 90, 5000, 5000, true)
         << RecordingRow::measurement(at(), 80, 4000, 4400, true)
         << RecordingRow::measurement(at(), 70, 4000, 6000, true)
         << RecordingRow::measurement(at(), 70, 4000, 6000, false)
         << RecordingRow::noReply(at(), 60, true)
         << RecordingRow::measurement(at(), 60, RAW_OUT_OF_RANGE, 3000, true)
         << RecordingRow::measurement(at(), 50, 2500, 2950, true);
    const Scene room = Scene::defaultRoom();
    for (int angle = 30; angle <= 150; angle += 10) {
        const auto [left, right] = room.ranges(angle);
        rows << RecordingRow::measurement(at(), angle, left, right, angle % 20 == 0);
    }
    // Measured where nobody knows: drawn nowhere.
    for (const int left : {1500, 2000, 7000}) {
        RecordingRow unacknowledged = RecordingRow::measurement(at(), 150, left, left + 100, true);
        unacknowledged.markServoNotAcknowledged();
        rows << unacknowledged;
    }
    rows << RecordingRow::measurement(at(), 90, 5000, 5000, true)
         << RecordingRow::noReply(at(), 120, true);
    return rows;
}

// The same shots two seconds apart, so that a trail of 15 s shows the last
// few of them, fading.
QList<RecordingRow> slowShots()
{
    QList<RecordingRow> rows = mixedShots();
    for (qsizetype i = 0; i < rows.size(); ++i)
        rows[i].timeMs = i * 2000;
    return rows;
}

// The "Widok" menu's choices, as sonarscan's words for them name them.
void chooseTrails(MainWindowImpl &window, const QString &persistence, const QString &colours)
{
    window.poswiata->actions().at(Trails::persistenceNames().indexOf(persistence))->trigger();
    window.kolorEch->actions().at(Trails::coloursNames().indexOf(colours))->trigger();
}

QString writeRecording(const QString &fileName, const QList<RecordingRow> &rows)
{
    QByteArray bytes = RecordingWriter::formatHeader(
        {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("1.0"), "2026-12-22T08:00:00+00:00"});
    for (const RecordingRow &row : rows)
        bytes += RecordingWriter::formatRow(row);
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return fileName;
}

// A picture option refused is a usage error, status 2, that writes nothing:
// with --from, `arguments` ('@' standing for the folder), and with a scan that
// makes no picture, `scanArguments`.
void checkPictureOptionRefused(QStringList arguments, const QString &message,
                               const QStringList &scanArguments, QObject *parent)
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString recording = writeRecording(dir.filePath("room.csv"), mixedShots());
    arguments.replaceInStrings(QRegularExpression("^@"), dir.path());
    const Run run = scan(QStringList{"--from", recording} + arguments, parent);
    QCOMPARE(run.code, 2);
    QCOMPARE(run.err, "sonarscan: " + message + " (zobacz sonarscan --help)\n");
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList("room.csv"));
    const Run withScan = scan(QStringList{"--demo", "--csv", "-"} + scanArguments, parent);
    QCOMPARE(withScan.code, 2);
    QVERIFY(withScan.out.isEmpty());
}

QImage argb(const QString &fileName)
{
    return QImage(fileName).convertToFormat(QImage::Format_ARGB32);
}

} // namespace

void tst_Sonarscan::fromMatchesReopen_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("upto"); // 0: the whole recording

    QTest::newRow("as the window starts") << QStringList() << 0;
    QTest::newRow("grid, sector, width 90")
        << QStringList{"--grid", "--sector", "--width", "90"} << 0;
    QTest::newRow("up to shot 7, width 40 without its sector")
        << QStringList{"--grid", "--width", "40"} << 7;
}

// The picture drawn from a recording is the one "Zapisz" writes after "Otworz
// nagranie..." opened it, or opened its first shots, in a new window.
void tst_Sonarscan::fromMatchesReopen()
{
    QFETCH(QStringList, options);
    QFETCH(int, upto);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QList<RecordingRow> rows = mixedShots();
    const QString recording = writeRecording(dir.filePath("room.csv"), rows);
    QVERIFY(!recording.isEmpty());
    QStringList arguments{"--from", recording, "--png", dir.filePath("scan.png")};
    if (upto > 0)
        arguments << "--upto" << QString::number(upto);
    const Run run = scan(arguments + options, this);
    QCOMPARE(run.code, 0);
    QVERIFY2(run.err.isEmpty() || !run.err.contains("sonarscan"), qPrintable(run.err));

    const QString opened =
        upto > 0 ? writeRecording(dir.filePath("first.csv"), rows.first(upto)) : recording;
    MainWindowImpl window;
    setOptions(window, options);
    window.setOpenFileDialog(
        [opened](QWidget *, const QString &, const QString &, const QString &) { return opened; });
    window.actionOtworzNagranie->trigger();
    const QImage fromWindow = argb(saveFromWindow(window, dir.filePath("window.png")));
    QVERIFY(!fromWindow.isNull());
    QCOMPARE(argb(dir.filePath("scan.png")), fromWindow);
}

// One image per shot, named in order; image k is the picture up to shot k.
void tst_Sonarscan::framesFollowShots()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QList<RecordingRow> rows = mixedShots();
    const QString recording = writeRecording(dir.filePath("room.csv"), rows);
    const QString frames = dir.filePath("frames/of/room");
    // What an earlier, longer run left: its numbered frames go, the rest stays.
    QVERIFY(QDir().mkpath(frames));
    const QStringList earlierFrames{"0001.png", "0082.png", "0361.png", "10000.png"};
    const QStringList others{"123.png", "cover.png", "notes.txt"};
    for (const QString &name : earlierFrames + others)
        QVERIFY(writeEarlierRecording(QDir(frames).filePath(name)));
    const Run run = scan({"--from", recording, "--grid", "--frames", frames}, this);
    QCOMPARE(run.code, 0);

    QStringList names;
    for (int k = 1; k <= rows.size(); ++k)
        names << QStringLiteral("%1.png").arg(k, 4, 10, QLatin1Char('0'));
    QStringList present = names + others;
    present.sort();
    QCOMPARE(QDir(frames).entryList(QDir::Files, QDir::Name), present);
    for (const QString &name : others)
        QCOMPARE(contents(QDir(frames).filePath(name)), EarlierRecording);
    for (const int k : {1, 7, int(rows.size())}) {
        const QString png = dir.filePath(QStringLiteral("upto%1.png").arg(k));
        QCOMPARE(
            scan({"--from", recording, "--grid", "--upto", QString::number(k), "--png", png}, this)
                .code,
            0);
        QCOMPARE(argb(QDir(frames).filePath(names[k - 1])), argb(png));
    }
    QVERIFY(argb(QDir(frames).filePath(names[0])) != argb(QDir(frames).filePath(names[1])));
}

void tst_Sonarscan::fromBadInput_data()
{
    QTest::addColumn<QByteArray>("contents"); // empty: no such file
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("message"); // empty: the reader's own

    const QByteArray good = RecordingWriter::formatHeader({}) +
                            RecordingWriter::formatRow(RecordingRow::noReply(0, 90, true));
    QTest::newRow("no such file") << QByteArray() << QStringList() << QString();
    QTest::newRow("not a recording")
        << QByteArray("angle,left\n1,2\n") << QStringList() << QString();
    QTest::newRow("a row cut in two")
        << good + "20,90,5000\n" + RecordingWriter::formatRow(RecordingRow::noReply(40, 90, true))
        << QStringList() << QString();
    QTest::newRow("--upto beyond the last shot")
        << good << QStringList{"--upto", "2"} << "--upto 2, a nagranie @ ma 1 strzalow";
    QTest::newRow("and a board") << good << QStringList{"--demo"}
                                 << "--from i --demo wykluczaja sie (zobacz sonarscan --help)";
}

// Nothing is drawn from a recording the window would not open, nor when a
// board is asked for too: the reader's message, where it found the fault, and
// status 2.
void tst_Sonarscan::fromBadInput()
{
    QFETCH(QByteArray, contents);
    QFETCH(QStringList, options);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString recording = dir.filePath("room.csv");
    if (!contents.isEmpty()) {
        QFile file(recording);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    RecordingReader reader;
    if (message.isEmpty()) {
        QVERIFY(!reader.read(recording));
        message = reader.errorMessage(recording);
        QVERIFY(message.contains(recording));
    }

    const Run run = scan(QStringList{"--from", recording, "--png", dir.filePath("scan.png"),
                                     "--frames", dir.filePath("frames")} +
                             options,
                         this);
    QCOMPARE(run.code, 2);
    QCOMPARE(run.err.split('\n', Qt::SkipEmptyParts).filter(QRegularExpression("^sonarscan")),
             QStringList("sonarscan: " + message.replace("@", recording)));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             contents.isEmpty() ? QStringList() : QStringList("room.csv"));
}

void tst_Sonarscan::pictureSize_data()
{
    QTest::addColumn<QStringList>("option");
    QTest::addColumn<QSize>("size");

    QTest::newRow("none: the window's view") << QStringList() << QSize(831, 561);
    QTest::newRow("wide") << QStringList{"--size", "1280x400"} << QSize(1280, 400);
    QTest::newRow("tall, capital X") << QStringList{"--size=500X900"} << QSize(500, 900);
    QTest::newRow("tiny") << QStringList{"--size", "1x1"} << QSize(1, 1);
}

// The image of a scan, of a recording and its frames is of the size asked
// for, the picture fitted into it at one scale, centred, its head on a whole
// pixel: each ring's label states the ring's true radius.
void tst_Sonarscan::pictureSize()
{
    QFETCH(QStringList, option);
    QFETCH(QSize, size);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString recording = writeRecording(dir.filePath("room.csv"), mixedShots());
    const QString frames = dir.filePath("frames");
    const Run drawn = scan(QStringList{"--from", recording, "--grid", "--png",
                                       dir.filePath("drawn.png"), "--frames", frames} +
                               option,
                           this);
    QCOMPARE(drawn.code, 0);
    const Run scanned =
        scan(QStringList{"--demo", "--shots", "3", "--grid", "--png", dir.filePath("scanned.png")} +
                 option,
             this);
    QCOMPARE(scanned.code, 0);

    const QImage image = argb(dir.filePath("drawn.png"));
    QCOMPARE(image.size(), size);
    QCOMPARE(argb(QDir(frames).filePath(QDir(frames).entryList(QDir::Files).last())), image);
    QCOMPARE(argb(dir.filePath("scanned.png")).size(), size);
    if (size.width() < 100)
        return;
    const double scale = qMin(size.width() / 831.0, size.height() / 561.0);
    const QPointF pole(std::floor((size.width() - 831 * scale) / 2 + 415 * scale + 0.5),
                       std::floor((size.height() - 561 * scale) / 2 + 415 * scale + 0.5));
    for (const QString name : {"drawn.png", "scanned.png"}) {
        const QString fault =
            ringLabelFault(argb(dir.filePath(name)), pole, scale, QGuiApplication::font(), 100);
        QVERIFY2(fault.isEmpty(), qPrintable(name + ": " + fault));
    }
}

void tst_Sonarscan::pictureSizeRefused_data()
{
    QTest::addColumn<QStringList>("arguments"); // after --from RECORDING
    QTest::addColumn<QString>("message");

    const QString bounds = "--size przyjmuje SZERxWYS, kazdy bok od 1 do 4096, nie \"%1\"";
    for (const char *value :
         {"big", "800", "800x", "x600", "800x600x2", "800 x 600", "+800x600", "0x600", "800x0",
          "-800x600", "800x-600", "4097x600", "800x4097", "99999999999x600", "0x0"})
        QTest::newRow(value) << QStringList{"--png", "@/a.png", "--size", value}
                             << bounds.arg(value);
    QTest::newRow("with --ply alone") << QStringList{"--ply", "@/a.ply", "--size", "800x600"}
                                      << "--size dziala tylko z --png albo --frames";
    QTest::newRow("twice") << QStringList{"--png",   "@/a.png", "--size",
                                          "800x600", "--size",  "900x600"}
                           << "--size podano wiecej niz raz";
}

// A usage error, status 2, and nothing written.
void tst_Sonarscan::pictureSizeRefused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    checkPictureOptionRefused(arguments, message, {"--size", "800x600"}, this);
}

void tst_Sonarscan::trailsMatchWindow_data()
{
    QTest::addColumn<QString>("persistence");
    QTest::addColumn<QString>("colours");
    QTest::addColumn<int>("upto"); // 0: the whole recording

    QTest::newRow("15s, yellow") << "15s"
                                 << "yellow" << 0;
    QTest::newRow("1min by age, up to shot 12") << "1min"
                                                << "age" << 12;
    QTest::newRow("off by side") << "off"
                                 << "side" << 0;
    QTest::newRow("cleared by age") << "cleared"
                                    << "age" << 0;
}

// --persistence and --colours draw the picture that "Zapisz" saves after
// "Otworz nagranie..." with the same choices in the "Widok" menu: the echoes
// as they were after the last shot drawn.
void tst_Sonarscan::trailsMatchWindow()
{
    QFETCH(QString, persistence);
    QFETCH(QString, colours);
    QFETCH(int, upto);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QList<RecordingRow> rows = slowShots();
    const QString recording = writeRecording(dir.filePath("room.csv"), rows);
    QStringList arguments{"--from", recording,       "--png",     dir.filePath("scan.png"),
                          "--grid", "--persistence", persistence, "--colours",
                          colours};
    if (upto > 0)
        arguments << "--upto" << QString::number(upto);
    QCOMPARE(scan(arguments, this).code, 0);

    const QString opened =
        upto > 0 ? writeRecording(dir.filePath("first.csv"), rows.first(upto)) : recording;
    MainWindowImpl window;
    setOptions(window, {"--grid"});
    chooseTrails(window, persistence, colours);
    QVERIFY(window.openRecording(opened));
    const QImage fromWindow = argb(saveFromWindow(window, dir.filePath("window.png")));
    QCOMPARE(argb(dir.filePath("scan.png")), fromWindow);
    if (persistence != "cleared" || colours != "yellow") {
        const Run plain = scan({"--from", recording, "--png", dir.filePath("plain.png"), "--grid",
                                "--upto", QString::number(upto > 0 ? upto : rows.size())},
                               this);
        QCOMPARE(plain.code, 0);
        QVERIFY(argb(dir.filePath("plain.png")) != fromWindow);
    }
}

// Frame k shows the echoes as they were after shot k, aged by the
// recording's times: the picture --upto k draws.
void tst_Sonarscan::framesFadeAtTheRecordingsPace()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QList<RecordingRow> rows = slowShots();
    const QString recording = writeRecording(dir.filePath("room.csv"), rows);
    const QStringList trails{"--persistence", "15s", "--colours", "age"};
    QCOMPARE(
        scan(QStringList{"--from", recording, "--frames", dir.filePath("frames")} + trails, this)
            .code,
        0);
    for (const int k : {3, 12, int(rows.size())}) {
        const QString png = dir.filePath(QStringLiteral("upto%1.png").arg(k));
        QCOMPARE(scan(QStringList{"--from", recording, "--upto", QString::number(k), "--png", png} +
                          trails,
                      this)
                     .code,
                 0);
        QCOMPARE(
            argb(dir.filePath(QStringLiteral("frames/%1.png").arg(k, 4, 10, QLatin1Char('0')))),
            argb(png));
    }
}

void tst_Sonarscan::trailsRefused_data()
{
    QTest::addColumn<QStringList>("arguments"); // after --from RECORDING
    QTest::addColumn<QString>("message");

    const QString persistence =
        "--persistence przyjmuje off, 15s, 30s, 1min, 3min, cleared, nie \"%1\"";
    for (const char *word : {"15", "15 s", "forever", "OFF", ""})
        QTest::newRow(qPrintable(QStringLiteral("persistence \"%1\"").arg(word)))
            << QStringList{"--png", "@/a.png", "--persistence", word} << persistence.arg(word);
    QTest::newRow("colours \"red\"") << QStringList{"--png", "@/a.png", "--colours", "red"}
                                     << "--colours przyjmuje yellow, side, age, nie \"red\"";
    QTest::newRow("persistence with --ply alone")
        << QStringList{"--ply", "@/a.ply", "--persistence", "15s"}
        << "--persistence dziala tylko z --png albo --frames";
    QTest::newRow("colours twice")
        << QStringList{"--png", "@/a.png", "--colours", "age", "--colours", "side"}
        << "--colours podano wiecej niz raz";
}

// A word the window's menu does not offer, or trails for no picture, is a
// usage error that writes nothing, with --from and with a scan.
void tst_Sonarscan::trailsRefused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    checkPictureOptionRefused(arguments, message, {"--persistence", "15s"}, this);
}

QTEST_MAIN(tst_Sonarscan)
#include "tst_sonarscan.moc"
