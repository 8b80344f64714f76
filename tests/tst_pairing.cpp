// SPDX-License-Identifier: MIT
// A board that answers in order, as a single-loop firmware does, with a real
// board's timings (a few ms to settle the servo, 45 ms a measurement), once
// or always slower than the reply window, or losing replies, or both.
// Whatever comes late must never be taken for another request's reply: every
// row is checked against the distances the board measured at its angle,
// through the shot controller, sonarscan and the window.
#include "linkrig.h"
#include "protocol.h"
#include "recordingwriter.h"
#include "shotcontroller.h"
#include "sweeppath.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QSignalSpy>
#include <QTemporaryDir>

using Fault = BoardEmulator::Fault;
using FaultSpec = BoardEmulator::FaultSpec;

enum class Kind {
    LateServo,
    LateMeasurement,
    AllLate,
    LostAcks,
    LostReplies,
    FirstAckLost,
    LateLossy
};
Q_DECLARE_METATYPE(Kind)

namespace {

// The library's sweep is narrower than the narrowest the programs offer.
constexpr int LinkWidth = 12;
constexpr int ProgramWidth = 40;
// The shot (from 0) that the one late reply belongs to: after the board has
// shown that it fills its measurement replies.
constexpr int LateShot = 10;

// What the board measures at each angle, different at every angle, and
// near enough on both sides for the view's difference test.
int leftAt(int angle)
{
    return 3000 + 7 * angle;
}

int rightAt(int angle)
{
    return leftAt(angle) + 60;
}

QList<int> sweepAngles(int width)
{
    QList<int> angles;
    SweepPath path(width);
    for (int shot = 0; shot <= 2 * width; ++shot, path.advance())
        angles << path.angle();
    return angles;
}

struct Row
{
    int angle = 0;
    bool measured = false;
    int left = 0;
    int right = 0;
    bool plotted = false;
    QString note;

    bool acknowledged() const { return !note.contains(QLatin1String(ServoNotAcknowledgedNote)); }
    bool truthAt(int at) const { return left == leftAt(at) && right == rightAt(at); }
};

Row fromRow(const RecordingRow &row)
{
    return {row.angle, row.measured, row.left, row.right, row.plotted, row.note};
}

QList<Row> fromRecording(const QByteArray &recording)
{
    QList<Row> rows;
    for (const QByteArray &line : recording.split('\n')) {
        if (line.isEmpty() || line.startsWith('#') || line == RecordingHeader)
            continue;
        const QList<QByteArray> fields = line.split(',');
        if (fields.size() != RecordingColumns)
            continue;
        rows.append({fields[1].toInt(), !fields[2].isEmpty(), fields[2].toInt(), fields[3].toInt(),
                     fields[7] == "1", QString::fromUtf8(fields[10])});
    }
    return rows;
}

FaultSpec oneLate(int command, int delayMs)
{
    FaultSpec late;
    late.kind = Fault::Late;
    late.command = command;
    late.count = 1;
    late.after = LateShot;
    late.delayMs = delayMs;
    return late;
}

// Replies to `command` (0: any) lost at random after the first `after`.
FaultSpec lost(int command, int percent, int after)
{
    FaultSpec drop;
    drop.kind = Fault::Drop;
    drop.command = command;
    drop.dropPercent = percent;
    drop.after = after;
    return drop;
}

} // namespace

class tst_Pairing : public QObject
{
    Q_OBJECT

private slots:
    void lateThroughLink_data() { table({Kind::LateServo, Kind::LateMeasurement}); }
    void lateThroughLink() { throughLink(); }
    void allLateThroughLink_data() { table({Kind::AllLate}); }
    void allLateThroughLink() { throughLink(); }
    void lostThroughLink_data() { table({Kind::LostAcks}); }
    void lostThroughLink() { throughLink(); }
    void lostRepliesThroughLink_data() { table({Kind::LostReplies}); }
    void lostRepliesThroughLink() { throughLink(); }
    // The first acknowledgement lost, before any measurement has shown
    // the status that the board's measurements carry.
    void firstAckLostThroughLink_data() { table({Kind::FirstAckLost}); }
    void firstAckLostThroughLink() { throughLink(); }
    // Every reply 900 ms late (a window stretched by a busy machine still
    // ends before it) and 30 % of them lost, with several runs of
    // losses, two or more in a row among them.
    void lateLossyThroughLink_data() { table({Kind::LateLossy}); }
    void lateLossyThroughLink() { throughLink(); }
    // The same controller under the programs: a row of each fault.
    void throughSonarscan_data() { table({}, 0); }
    void throughSonarscan();
    void throughWindow_data() { table({}, 1); }
    void throughWindow();

private:
    // All boards with the faults of `kinds`, or, with `turn`, each fault with
    // one board in turn.
    void table(const QList<Kind> &kinds, int turn = -1);
    void throughLink();
    void startBoard(BoardEmulator &board);
    void checkRows(const QList<Row> &rows, bool silentEnd, int width);

    int repliesLost = 0; // by the board, of the run checked
};

void tst_Pairing::table(const QList<Kind> &kinds, int turn)
{
    QTest::addColumn<int>("status"); // of the board's measurement replies
    QTest::addColumn<bool>("checksum");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<quint32>("seed"); // of the board's losses

    const struct
    {
        const char *name;
        int status;
        bool checksum;
    } boards[] = {
        {"checked", CMD_MEASURE, true},
        {"unfilled", 0, false},
        {"servo status", ST_SERVO_OK, true},
    };
    const struct
    {
        const char *name;
        Kind kind;
    } faults[] = {
        {"one late servo acknowledgement", Kind::LateServo},
        {"one late measurement", Kind::LateMeasurement},
        {"every reply 2.4 s late", Kind::AllLate},
        {"30 % of servo acknowledgements lost", Kind::LostAcks},
        {"30 % of all replies lost", Kind::LostReplies},
        {"first servo acknowledgement lost", Kind::FirstAckLost},
        {"every reply 900 ms late, 30 % lost", Kind::LateLossy},
    };
    // Under the programs, the first three faults with each board in turn, and
    // one of the last two with the board whose replies all look alike.
    const auto chosen = [&](int b, qsizetype f) {
        if (turn < 0)
            return kinds.contains(faults[f].kind);
        return (b + turn) % 3 == f || (b == 2 && f == 6 - turn);
    };
    for (int b = 0; b < 3; ++b)
        for (const auto &fault : faults) {
            if (!chosen(b, &fault - faults))
                continue;
            const QList<quint32> seeds = fault.kind != Kind::LateLossy ? QList<quint32>{7}
                                         : turn < 0 ? QList<quint32>{7, 11, 23, 42}
                                                    : QList<quint32>{11};
            for (const quint32 seed : seeds)
                QTest::addRow("%s, %s%s", boards[b].name, fault.name,
                              seeds.size() > 1 ? qPrintable(QStringLiteral(", seed %1").arg(seed))
                                               : "")
                    << boards[b].status << boards[b].checksum << fault.kind << seed;
        }
}

void tst_Pairing::startBoard(BoardEmulator &board)
{
    QFETCH(int, status);
    QFETCH(bool, checksum);
    QFETCH(Kind, kind);
    QFETCH(quint32, seed);
    board.setRangeModel([](int angle) { return std::make_pair(leftAt(angle), rightAt(angle)); });
    board.setMeasurementStatus(static_cast<unsigned char>(status), checksum);
    board.setAnswerTimes(4, 45);
    board.setSeed(seed);
    switch (kind) {
    case Kind::LateServo:
        board.setFault(oneLate(CMD_SERVO, 700));
        break;
    case Kind::LateMeasurement:
        board.setFault(oneLate(CMD_MEASURE, 650));
        break;
    case Kind::AllLate:
        board.setReplyLatency(2400);
        break;
    case Kind::LostAcks:
        board.setFault(lost(CMD_SERVO, 30, 1));
        break;
    case Kind::LostReplies:
        board.setFault(lost(0, 30, 3)); // after the handshake and the first shot
        break;
    case Kind::FirstAckLost: {
        FaultSpec first = lost(CMD_SERVO, 100, 0);
        first.count = 1;
        board.setFault(first);
        break;
    }
    case Kind::LateLossy:
        board.setReplyLatency(900);
        board.setFault(lost(0, 30, 1)); // after the handshake
        break;
    }
    QVERIFY(board.start());
}

// What every way in must come to, row by row.
void tst_Pairing::checkRows(const QList<Row> &rows, bool silentEnd, int width)
{
    QFETCH(int, status);
    QFETCH(bool, checksum);
    QFETCH(Kind, kind);
    const QList<int> angles = sweepAngles(width);
    QVERIFY(rows.size() <= angles.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const Row &row = rows.at(i);
        const QByteArray where = QByteArray::number(i) + ": " + row.note.toUtf8();
        // Nothing that the board did not measure at the row's angle, and
        // nothing plotted anywhere but where it was measured.
        if (row.measured && row.note.isEmpty())
            QVERIFY2(row.truthAt(row.angle), where);
        if (row.plotted)
            QVERIFY2(row.truthAt(row.angle) && row.angle == angles.at(i), where);
        // The board moves whether or not its acknowledgement comes: a
        // measurement is the one taken where the shot asked for.
        if (row.measured)
            QVERIFY2(row.truthAt(angles.at(i)), where);
    }
    if (kind == Kind::AllLate || kind == Kind::LateLossy) {
        // Not one reply within its window: nothing is data, and the series
        // stops as for a board that does not answer.
        QVERIFY(silentEnd);
        for (const Row &row : rows)
            QVERIFY(!row.measured && !row.acknowledged());
        return;
    }
    if (kind == Kind::LostReplies) {
        // A shot lost for each measurement reply lost at most, and an
        // acknowledgement for each acknowledgement lost: at most one a reply.
        int lostShots = 0;
        for (const Row &row : rows) {
            lostShots += !row.measured + !row.acknowledged();
            QVERIFY(row.plotted == (row.measured && row.acknowledged()));
        }
        QVERIFY2(lostShots <= repliesLost,
                 qPrintable(QStringLiteral("%1 of %2").arg(lostShots).arg(repliesLost)));
        if (silentEnd)
            for (qsizetype i = rows.size() - 5; i < rows.size(); ++i)
                QVERIFY(!rows.at(i).measured);
        else
            QCOMPARE(rows.size(), angles.size());
        return;
    }
    QVERIFY(!silentEnd);
    QCOMPARE(rows.size(), angles.size());
    if (kind == Kind::FirstAckLost) {
        // Until a measurement has answered in step, one that carries the
        // servo's status is the late acknowledgement's to the link: the shot
        // is lost, and the next one is as before.
        QVERIFY(!rows.first().acknowledged());
        QCOMPARE(rows.first().measured, status != ST_SERVO_OK);
    }
    const QString unchecked = checksum ? QString() : QStringLiteral("checksum mismatch");
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const Row &row = rows.at(i);
        const QByteArray where = QByteArray::number(i) + ": " + row.note.toUtf8();
        if (kind == Kind::FirstAckLost && i == 0)
            continue;
        if (kind == Kind::LostAcks || kind == Kind::FirstAckLost) {
            // As before: every measurement taken, only unplotted without its acknowledgement.
            QVERIFY2(row.measured, where);
            QVERIFY2(row.plotted == row.acknowledged(), where);
            continue;
        }
        // The late reply costs its own shot at most, and the next one's
        // acknowledgement; from the second shot after it all is as before.
        if (i == LateShot || i == LateShot + 1)
            continue;
        QVERIFY2(row.measured && row.plotted && row.note == unchecked, where);
    }
}

void tst_Pairing::throughLink()
{
    BoardEmulator board;
    startBoard(board);
    ShotController controller;
    QVERIFY(controller.open(board.portName()).opened);
    controller.initialise();
    QList<Row> rows;
    connect(&controller, &ShotController::shotTaken, this,
            [&](const Shot &shot) { rows << fromRow(shot.row); });
    QSignalSpy ended(&controller, &ShotController::seriesEnded);
    controller.startSeries(LinkWidth);
    QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), 60000);
    repliesLost = int(board.requestCount()) - board.repliesSent();
    checkRows(rows,
              ended.first().first().value<ShotController::SeriesEnd>() ==
                  ShotController::SeriesEnd::BoardSilent,
              LinkWidth);
}

void tst_Pairing::throughSonarscan()
{
    QFETCH(Kind, kind);
    BoardEmulator board;
    startBoard(board);
    QProcess scan;
    scan.start(QStringLiteral(SONARSCAN), {"--port", board.portName(), "--csv", "-", "--quiet",
                                           "--width", QString::number(ProgramWidth)});
    QVERIFY(scan.waitForFinished(120000));
    const QString err = QString::fromLocal8Bit(scan.readAllStandardError());
    const QList<Row> rows = fromRecording(scan.readAllStandardOutput());
    QCOMPARE(scan.exitStatus(), QProcess::NormalExit);
    if (kind == Kind::AllLate || kind == Kind::LateLossy) {
        checkRows(rows, err.contains("plytka nie odpowiada"), ProgramWidth);
        QVERIFY2(scan.exitCode() == 1, qPrintable(err));
        return;
    }
    checkRows(rows, err.contains("plytka nie odpowiada"), ProgramWidth);
    // The counts on standard error are those of the rows.
    int unanswered = 0;
    int unacknowledged = 0;
    for (const Row &row : rows) {
        unanswered += !row.measured;
        unacknowledged += !row.acknowledged();
    }
    const int failed = int(std::count_if(rows.begin(), rows.end(), [](const Row &row) {
        return !row.measured || !row.acknowledged();
    }));
    QVERIFY2(scan.exitCode() == (failed > 0 ? 3 : 0), qPrintable(err));
    if (failed > 0)
        QVERIFY2(err.contains(QStringLiteral("%1 z %2 strzalow nieudanych: %3 bez odpowiedzi, %4 "
                                             "bez potwierdzenia ruchu serwa")
                                  .arg(failed)
                                  .arg(rows.size())
                                  .arg(unanswered)
                                  .arg(unacknowledged)) ||
                     err.contains(QStringLiteral("%1 z %2 strzalow bez odpowiedzi")
                                      .arg(unanswered)
                                      .arg(rows.size())),
                 qPrintable(err));
    const bool oneLate = kind == Kind::LateServo || kind == Kind::LateMeasurement;
    QVERIFY2(err.contains("sonarscan: odpowiedzi po czasie, pominiete: 1\n") == oneLate,
             qPrintable(err));
    if (!oneLate)
        QVERIFY2(!err.contains("po czasie"), qPrintable(err));
}

void tst_Pairing::throughWindow()
{
    QFETCH(Kind, kind);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    BoardEmulator board;
    startBoard(board);
    MainWindowImpl window;
    window.setRecordingFolder(dir.path());
    rig::choose(window, board);
    QVERIFY(rig::sweep(window, ProgramWidth, 120000));
    const QStringList files = QDir(dir.path()).entryList({"*.csv"}, QDir::Files);
    QCOMPARE(files.size(), 1);
    QFile recording(dir.filePath(files.first()));
    QVERIFY(recording.open(QIODevice::ReadOnly));
    const QList<Row> rows = fromRecording(recording.readAll());
    checkRows(rows, rig::logLines(window).contains("Seria przerwana: plytka nie odpowiada"),
              ProgramWidth);
    // Drawn where the board measured: one point a plotted row.
    const qsizetype plotted =
        std::count_if(rows.begin(), rows.end(), [](const Row &row) { return row.plotted; });
    QCOMPARE(window.widget->storedPoints().size(), plotted);
    if (kind == Kind::AllLate)
        QCOMPARE(plotted, 0);
}

QTEST_MAIN(tst_Pairing)
#include "tst_pairing.moc"
