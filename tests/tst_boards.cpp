// SPDX-License-Identifier: MIT
// Boards as users meet them, losing, delaying, garbling or never filling
// their replies, through the three ways in: the window, sonarscan and the
// shot controller that link library users take. Each row says what the
// disturbed (last) shot comes to: whether it is measured and plotted, its
// recording row's angle and note, and sonarscan's exit status.
#include "linkrig.h"
#include "protocol.h"
#include "recordingwriter.h"
#include "shotcontroller.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalBlocker>
#include <QSignalSpy>
#include <QTemporaryDir>

using Fault = BoardEmulator::Fault;
Q_DECLARE_METATYPE(BoardEmulator::FaultSpec)

namespace {

constexpr int EchoLeft = 4000;
constexpr int EchoRight = 4100;
constexpr int Angle = 150;
// Shots of a well-behaved board, after which it has shown that it fills its
// measurement replies.
constexpr int Proof = 8;
const QString BoardSilent = QStringLiteral("Seria przerwana: plytka nie odpowiada");

BoardEmulator::FaultSpec fault(Fault kind, int command = 0, int after = 0)
{
    BoardEmulator::FaultSpec spec;
    spec.kind = kind;
    spec.command = command;
    spec.after = after;
    return spec;
}

// The fields of a recording's last row; '#' lines and the header skipped.
QList<QByteArray> lastRow(const QByteArray &recording)
{
    QByteArray last;
    for (const QByteArray &line : recording.split('\n'))
        if (!line.isEmpty() && !line.startsWith('#') && line != RecordingHeader)
            last = line;
    return last.split(',');
}

struct Row
{
    int angle = 0;
    bool measured = false;
    bool plotted = false;
    QByteArray note;
};

Row fromFields(const QList<QByteArray> &fields)
{
    Row row;
    if (fields.size() != RecordingColumns)
        return row;
    row.angle = fields[1].toInt();
    row.measured = !fields[2].isEmpty();
    row.plotted = fields[7] == "1";
    row.note = fields[10];
    return row;
}

} // namespace

class tst_Boards : public QObject
{
    Q_OBJECT

private slots:
    void throughLink_data() { boards(); }
    void throughLink();
    void throughWindow_data() { boards(); }
    void throughWindow();
    void throughSonarscan_data() { boards(); }
    void throughSonarscan();
    void badChecksumsTold_data();
    void badChecksumsTold();

private:
    void boards();
    void startBoard(BoardEmulator &board);
    void compareRow(const Row &row);
};

void tst_Boards::boards()
{
    QTest::addColumn<BoardEmulator::FaultSpec>("fault");
    QTest::addColumn<int>("shots"); // at 150 degrees; 0: a 40-degree sweep
    QTest::addColumn<int>("angle"); // the last row's, where the board last confirmed the servo
    QTest::addColumn<bool>("measured");
    QTest::addColumn<bool>("plotted");
    QTest::addColumn<QString>("note");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("bootDelayMs"); // the board resets when its device is opened

    const QString unacknowledged = QStringLiteral("servo not acknowledged");
    QTest::newRow("a board as built")
        << fault(Fault::None) << 1 << Angle << true << true << QString() << 0 << 0;
    QTest::newRow("every servo acknowledgement lost") <<
        [] {
            BoardEmulator::FaultSpec spec = fault(Fault::Drop, CMD_SERVO);
            spec.dropPercent = 100;
            return spec;
        }() << 1 << 90 << true << false << unacknowledged
                                                      << 3 << 0;
    // After the handshake, the servo's acknowledgement lands in the measurement's
    // window: late, it is nobody's measurement.
    QTest::newRow("answering late") <<
        [] {
            BoardEmulator::FaultSpec spec = fault(Fault::Late, 0, 1);
            spec.delayMs = 700;
            return spec;
        }() << 1 << 90 << false << false
                                    << "no reply; " + unacknowledged << 3 << 0;
    QTest::newRow("answering late, after showing it fills its replies") <<
        [] {
            BoardEmulator::FaultSpec spec = fault(Fault::Late, 0, 1 + 2 * Proof);
            spec.delayMs = 700;
            return spec;
        }() << Proof + 1 << Angle << false << false << "no reply; " + unacknowledged
                                                                        << 3 << 0;
    // Before a board has shown that it fills its replies, they are taken as they come.
    // The stray bytes read as ranges too far apart for the difference test.
    QTest::newRow("stray bytes before a reply") << fault(Fault::Garbage, CMD_MEASURE) << 1 << Angle
                                                << true << false << "checksum mismatch" << 0 << 0;
    QTest::newRow("stray bytes, after showing it fills its replies")
        << fault(Fault::Garbage, CMD_MEASURE, Proof) << Proof + 1 << Angle << false << false
        << "no reply; no start byte" << 3 << 0;
    QTest::newRow("a bit flipped in every third reply") <<
        [] {
            BoardEmulator::FaultSpec spec = fault(Fault::FlipBit, CMD_MEASURE);
            spec.every = 3;
            return spec;
        }() << 3 << Angle << true << true << "checksum mismatch"
                                                        << 0 << 0;
    QTest::newRow("a bit flipped, after showing it fills its replies") <<
        [] {
            BoardEmulator::FaultSpec spec = fault(Fault::FlipBit, CMD_MEASURE, Proof);
            spec.every = 1;
            return spec;
        }() << Proof + 1 << Angle << false << false << "no reply; bad checksum"
                                                                       << 3 << 0;
    // It never shows it: every reply is taken, and every row says so.
    QTest::newRow("no checksum at all") << fault(Fault::NoChecksum) << Proof + 1 << Angle << true
                                        << true << "checksum mismatch" << 0 << 0;
    QTest::newRow("a byte more behind the reply, after showing it fills its replies") << [] {
        BoardEmulator::FaultSpec spec = fault(Fault::Fixed, CMD_MEASURE, Proof);
        spec.frame = protocol::measureReply(EchoLeft, EchoRight) + QByteArray(1, '\0');
        return spec;
    }() << Proof + 1 << Angle << false << false << "no reply; extra bytes" << 3 << 0;
    QTest::newRow("resetting when the port opens")
        << fault(Fault::None) << 1 << Angle << true << true << QString() << 0 << 1500;
    // Four shots answered, then five without a reply end the series.
    QTest::newRow("silent after four shots")
        << fault(Fault::Silent, 0, 1 + 2 * 4) << 0 << 93 << false << false
        << "no reply; " + unacknowledged << 1 << 0;
}

void tst_Boards::startBoard(BoardEmulator &board)
{
    QFETCH(BoardEmulator::FaultSpec, fault);
    QFETCH(int, bootDelayMs);
    board.setBootDelay(bootDelayMs);
    board.setRangeModel([](int) { return std::make_pair(EchoLeft, EchoRight); });
    board.setFault(fault);
    QVERIFY(board.start());
}

void tst_Boards::compareRow(const Row &row)
{
    QFETCH(int, angle);
    QFETCH(bool, measured);
    QFETCH(bool, plotted);
    QFETCH(QString, note);
    QCOMPARE(row.angle, angle);
    QCOMPARE(row.measured, measured);
    QCOMPARE(row.plotted, plotted);
    QCOMPARE(QString::fromUtf8(row.note), note);
}

void tst_Boards::throughLink()
{
    QFETCH(int, shots);
    BoardEmulator board;
    startBoard(board);
    ShotController controller;
    QVERIFY(controller.open(board.portName()).opened);
    QVERIFY(!controller.initialise().isNull());
    QList<Shot> taken;
    connect(&controller, &ShotController::shotTaken, this,
            [&](const Shot &shot) { taken << shot; });
    QSignalSpy ended(&controller, &ShotController::seriesEnded);

    if (shots == 0) {
        controller.startSeries(40);
        QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), 20000);
        QCOMPARE(ended.first().first().value<ShotController::SeriesEnd>(),
                 ShotController::SeriesEnd::BoardSilent);
        QCOMPARE(taken.size(), 4 + 5); // the 5 silent shots in a row that end it
    } else {
        for (int i = 0; i < shots; ++i)
            QVERIFY(controller.shoot(Angle));
        QCOMPARE(taken.size(), shots);
    }
    compareRow(fromFields(lastRow(RecordingWriter::formatRow(taken.last().row))));
}

void tst_Boards::throughWindow()
{
    QFETCH(int, shots);
    QFETCH(bool, measured);
    QFETCH(bool, plotted);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    BoardEmulator board;
    startBoard(board);
    MainWindowImpl window;
    window.setRecordingFolder(dir.path());
    {
        // Turned before the port opens, so that only the shots move the servo.
        const QSignalBlocker quiet(window.dial_kat);
        window.dial_kat->setValue(Angle);
    }
    rig::choose(window, board);
    QVERIFY(rig::logLines(window).contains("Inicjacja powiodla sie, wersja oprogramowania: 1.0"));

    if (shots == 0) {
        QVERIFY(rig::sweep(window, 40, 20000));
        QCOMPARE(rig::status(window), BoardSilent);
        QVERIFY(rig::logLines(window).contains(BoardSilent));
        QCOMPARE(window.progressBar->value(), 0);
    } else {
        for (int i = 0; i < shots - 1; ++i)
            window.pomiar_jeden->click();
        const qsizetype stored = window.widget->storedPoints().size();
        window.pomiar_jeden->click();
        QCOMPARE(window.widget->storedPoints().size() - stored, qsizetype(plotted));
        QCOMPARE(window.label_prawy->isEnabled(), measured);
        if (!measured)
            QCOMPARE(rig::status(window), QStringLiteral("Brak odpowiedzi na pomiar"));
    }
    const QStringList files = QDir(dir.path()).entryList({"*.csv"}, QDir::Files);
    QCOMPARE(files.size(), 1);
    QFile recording(dir.filePath(files.first()));
    QVERIFY(recording.open(QIODevice::ReadOnly));
    compareRow(fromFields(lastRow(recording.readAll())));
}

void tst_Boards::throughSonarscan()
{
    QFETCH(int, shots);
    QFETCH(int, exitCode);
    BoardEmulator board;
    startBoard(board);
    QStringList arguments = {"--port", board.portName(), "--csv", "-", "--quiet"};
    arguments += shots == 0 ? QStringList{"--width", "40"}
                            : QStringList{"--shots", QString::number(shots), "--angle",
                                          QString::number(Angle)};
    QProcess scan;
    scan.start(QStringLiteral(SONARSCAN), arguments);
    QVERIFY(scan.waitForFinished(60000));
    const QString err = QString::fromLocal8Bit(scan.readAllStandardError());
    QCOMPARE(scan.exitStatus(), QProcess::NormalExit);
    QVERIFY2(scan.exitCode() == exitCode, qPrintable(err));
    if (shots == 0)
        QVERIFY2(err.contains("sonarscan: " + BoardSilent), qPrintable(err));
    compareRow(fromFields(lastRow(scan.readAllStandardOutput())));
}

void tst_Boards::badChecksumsTold_data()
{
    QTest::addColumn<BoardEmulator::FaultSpec>("fault");
    QTest::addColumn<bool>("told");

    QTest::newRow("no checksum at all") << fault(Fault::NoChecksum) << true;
    QTest::newRow("seven bytes of noise") << [] {
        BoardEmulator::FaultSpec noise = fault(Fault::Fixed, CMD_MEASURE);
        noise.frame = QByteArray::fromHex("13f0a2775c0e91");
        return noise;
    }() << true;
    QTest::newRow("a bit flipped in every third reply") << [] {
        BoardEmulator::FaultSpec flip = fault(Fault::FlipBit, CMD_MEASURE);
        flip.every = 3;
        return flip;
    }() << false;
}

// When most measurement replies of a series fail their checksum, the user is
// told once, in the log and on standard error; the scan's status stays.
void tst_Boards::badChecksumsTold()
{
    QFETCH(BoardEmulator::FaultSpec, fault);
    QFETCH(bool, told);
    BoardEmulator board;
    board.setRangeModel([](int) { return std::make_pair(EchoLeft, EchoRight); });
    board.setFault(fault);
    QVERIFY(board.start());

    QProcess scan;
    scan.start(QStringLiteral(SONARSCAN),
               {"--port", board.portName(), "--shots", "6", "--angle", "90", "--quiet"});
    QVERIFY(scan.waitForFinished(30000));
    const QString err = QString::fromLocal8Bit(scan.readAllStandardError());
    QVERIFY2(scan.exitCode() == 0, qPrintable(err));
    QVERIFY2(err.count("odpowiedzi na pomiar z bledna suma kontrolna") == int(told),
             qPrintable(err));
    if (told)
        QVERIFY2(err.contains("sonarscan: 6 z 6 odpowiedzi na pomiar z bledna suma kontrolna\n"),
                 qPrintable(err));

    MainWindowImpl window;
    rig::choose(window, board);
    QVERIFY(rig::sweep(window, 40, 20000));
    const QStringList log = rig::logLines(window);
    QCOMPARE(log.filter("odpowiedzi na pomiar z bledna suma kontrolna").size(), int(told));
    if (told)
        QVERIFY(log.contains("81 z 81 odpowiedzi na pomiar z bledna suma kontrolna"));
}

QTEST_MAIN(tst_Boards)
#include "tst_boards.moc"
