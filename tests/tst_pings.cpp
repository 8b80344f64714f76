// SPDX-License-Identifier: MIT
// Shots of several pings: one servo move, each side's median shown, plotted
// and recorded with every ping's pair in the note, through the shot
// controller, the window's "Pomiar" menu and sonarscan --pings.
#include "linkrig.h"
#include "protocol.h"
#include "recorder.h"
#include "recordingreader.h"
#include "recordingwriter.h"
#include "scene.h"
#include "shotcontroller.h"
#include "statusreadout.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>

using Fault = BoardEmulator::Fault;

namespace {

// Requests of one command among those the board has received.
int requestsOf(const BoardEmulator &board, unsigned char command)
{
    int count = 0;
    // The command is the second byte, so a shorter request is never counted. The cast keeps a code
    // above 127 from reading as a negative char.
    for (const QByteArray &request : board.requests())
        count += request.size() > 1 && static_cast<unsigned char>(request.at(1)) == command;
    return count;
}

// The fault is bound to CMD_MEASURE, so the board can still be opened, initialised and turned,
// even with after = 0.
BoardEmulator::FaultSpec silentMeasurementsAfter(int after)
{
    BoardEmulator::FaultSpec spec;
    spec.kind = Fault::Silent;
    spec.command = CMD_MEASURE;
    spec.after = after;
    return spec;
}

// Sample standard deviation of the plotted rows' x, from running sums: for x of 1 and 3 the sum is
// 4, the squares 10 and the mean 2, so the result is sqrt((10 / 2 - 4) * 2 / 1), about 1.41.
double sidewaysSpread(const QList<RecordingRow> &rows)
{
    double sum = 0;
    double squares = 0;
    int count = 0;
    for (const RecordingRow &row : rows) {
        if (!row.plotted)
            continue;
        sum += row.position.x();
        squares += row.position.x() * row.position.x();
        ++count;
    }
    // One point has no spread and would divide by count - 1 = 0. A real spread is at least 0, so
    // -1 cannot be taken for one.
    if (count < 2)
        return -1;
    const double mean = sum / count;
    // With almost equal x, rounding can bring the difference just below zero, and sqrt would turn
    // that into NaN.
    return std::sqrt(qMax(0.0, squares / count - mean * mean) * count / (count - 1));
}

// Saves the window's picture through its own menu action, with the file dialog replaced by one
// that answers at once, and reads the file back. Both sides of a comparison go through ARGB32, so
// that storage formats cannot make equal pixels differ.
QImage exported(MainWindowImpl &window, const QString &fileName)
{
    window.setSaveFileDialog([fileName](QWidget *, const QString &, const QString &,
                                        const QString &) { return fileName; });
    window.actionZapiszObraz->trigger();
    return QImage(fileName).convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// The tests share no state: each sets up its own board, controller, window or process as needed.
// Scene, noise and faults are set before board.start(), and the controller and window tests that
// count requests clear them after initialising.
class tst_Pings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void medianOfPings_data();
    void medianOfPings();
    void silentSeriesCountsWholeShots();
    void spreadFalls();
    void windowReopensTheMedian();
    void readoutNamesThePings_data();
    void readoutNamesThePings();
    void sonarscanPings();
    void sonarscanRefuses_data();
    void sonarscanRefuses();
};

void tst_Pings::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void tst_Pings::medianOfPings_data()
{
    QTest::addColumn<int>("pings");
    // The board's k-th measurement reads lefts[k], rights[k], round and round.
    QTest::addColumn<QList<int>>("lefts");
    QTest::addColumn<QList<int>>("rights");
    QTest::addColumn<int>(
        "silentAfter"); // measurement replies before the board falls silent; -1: never
    QTest::addColumn<bool>("measured");
    QTest::addColumn<bool>("plotted");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    QTest::addColumn<QString>("note");

    // Larger than the ranges in this table, so it sorts to the top of a median. The notes below
    // spell it as 20000 and hold only while RAW_OUT_OF_RANGE has that value.
    const int Far = RAW_OUT_OF_RANGE;
    QTest::newRow("one ping, as ever") << 1 << QList<int>{4000} << QList<int>{4100} << -1 << true
                                       << true << 4000 << 4100 << QString();
    // Sorted, the left side is 4000 4010 4020 4030 4040 and the right 4060 4070 4080 4090 4100;
    // the third of each is the median.
    QTest::newRow("five pings, each side its own median")
        << 5 << QList<int>{4000, 4040, 4010, 4030, 4020} << QList<int>{4100, 4060, 4090, 4070, 4080}
        << -1 << true << true << 4020 << 4080
        << "pings 4000/4100 4040/4060 4010/4090 4030/4070 4020/4080";
    // Of two, the lower: a range the board sent, from different pings on each side.
    QTest::newRow("two of five answered")
        << 5 << QList<int>{4010, 4000} << QList<int>{4090, 4100} << 2 << true << true << 4000
        << 4090 << "pings 4010/4090 4000/4100 - - -";
    // A dash stands for each unanswered ping. The two zeros are fillers: medianOfPings compares
    // distances only when measured is true.
    QTest::newRow("none of three answered") << 3 << QList<int>{4000} << QList<int>{4100} << 0
                                            << false << false << 0 << 0 << "no reply; pings - - -";
    // Sorted, the left side is 4000 4010 20000 20000 20000, so the median itself is out of range:
    // the shot counts as measured but has no point in the plot.
    QTest::newRow("no echo in three of five on the left")
        << 5 << QList<int>{Far, 4000, Far, 4010, Far} << QList<int>{4100} << -1 << true << false
        << Far << 4100 << "pings 20000/4100 4000/4100 20000/4100 4010/4100 20000/4100";
    QTest::newRow("no echo in two of five on the left")
        << 5 << QList<int>{Far, 4000, Far, 4010, 4020} << QList<int>{4100} << -1 << true << true
        << 4020 << 4100 << "pings 20000/4100 4000/4100 20000/4100 4010/4100 4020/4100";
}

// One servo move and the pings at its angle; the row is what the view makes
// of the medians, the note every pair as it came.
void tst_Pings::medianOfPings()
{
    QFETCH(int, pings);
    QFETCH(QList<int>, lefts);
    QFETCH(QList<int>, rights);
    QFETCH(int, silentAfter);
    QFETCH(bool, measured);
    QFETCH(bool, plotted);
    QFETCH(int, left);
    QFETCH(int, right);
    QFETCH(QString, note);

    BoardEmulator board;
    QAtomicInt measurement = 0;
    // The model ignores its argument and picks by order alone. Each list wraps at its own length:
    // with two lefts, k = 2 reads the first again, and a list of one serves every ping.
    board.setRangeModel([&](int) {
        const int k = measurement.fetchAndAddOrdered(1);
        return std::make_pair(lefts.at(k % lefts.size()), rights.at(k % rights.size()));
    });
    if (silentAfter >= 0)
        board.setFault(silentMeasurementsAfter(silentAfter));
    QVERIFY(board.start());
    ShotController controller;
    controller.setPingsPerShot(pings);
    QVERIFY(controller.open(board.portName()).opened);
    QVERIFY(!controller.initialise().isNull());
    QList<Shot> taken;
    connect(&controller, &ShotController::shotTaken, this,
            [&](const Shot &shot) { taken << shot; });
    board.clearRequests();

    // shoot is expected to return true even in the row where no ping is answered; whether a reply
    // came is told by shot.answered. Nothing waits after the call, so shotTaken has to be emitted
    // before it returns.
    QVERIFY(controller.shoot(120));
    QCOMPARE(taken.size(), 1);
    const Shot &shot = taken.first();
    QCOMPARE(requestsOf(board, CMD_SERVO), 1);
    // Silence must not cut the shot short: with none of three answered, all three pings are still
    // asked for.
    QCOMPARE(requestsOf(board, CMD_MEASURE), pings);
    QCOMPARE(shot.answered, measured);
    QCOMPARE(shot.pingsAnswered, silentAfter < 0 ? pings : silentAfter);
    // The expected row is built from the medians as if they were one plain measurement, so the
    // position has to come from the medians and not from a mean of the pings' points.
    const RecordingRow expected = measured ? RecordingRow::measurement(0, 120, left, right, true)
                                           : RecordingRow::noReply(0, 120, true);
    QCOMPARE(shot.row.measured, measured);
    QCOMPARE(shot.row.plotted, plotted);
    QCOMPARE(expected.plotted, plotted);
    QCOMPARE(shot.row.position, expected.position);
    if (measured) {
        QCOMPARE(shot.left, left);
        QCOMPARE(shot.right, right);
        QCOMPARE(shot.row.left, left);
        QCOMPARE(shot.row.right, right);
    }
    const QByteArray line = RecordingWriter::formatRow(shot.row);
    // The note is the last field and the notes here hold no comma, so the text after the last
    // comma is all of it; trimmed() takes off the line end.
    QCOMPARE(QString::fromUtf8(line.sliced(line.lastIndexOf(',') + 1)).trimmed(), note);
}

// A shot with one ping answered is answered: the series stops only after
// five shots in a row with none.
void tst_Pings::silentSeriesCountsWholeShots()
{
    BoardEmulator board;
    // Four replies over shots of three pings: the first shot gets three, the second gets one and
    // two silences, and from the third on nothing is answered.
    board.setFault(silentMeasurementsAfter(4));
    QVERIFY(board.start());
    ShotController controller;
    controller.setPingsPerShot(3);
    QVERIFY(controller.open(board.portName()).opened);
    QVERIFY(!controller.initialise().isNull());
    QList<Shot> taken;
    connect(&controller, &ShotController::shotTaken, this,
            [&](const Shot &shot) { taken << shot; });
    QSignalSpy ended(&controller, &ShotController::seriesEnded);

    controller.startShots(90, 20);
    QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), 30000);
    QCOMPARE(ended.first().first().value<ShotController::SeriesEnd>(),
             ShotController::SeriesEnd::BoardSilent);
    QCOMPARE(taken.size(), 2 + 5); // the 5 silent shots in a row that end it
    QCOMPARE(taken.at(0).pingsAnswered, 3);
    QCOMPARE(taken.at(1).pingsAnswered, 1);
    QVERIFY(taken.at(1).answered);
    for (qsizetype i = 2; i < taken.size(); ++i)
        QVERIFY(!taken.at(i).answered);
}

// A noisy board's wall straight ahead, 1.2 m away. The median of five
// Gaussian readings has 0.54 of their spread, and the view's 4.25 mm units
// keep some of it: five pings take the sideways spread of one down by some
// 1.8 times, nine by more than 2.
void tst_Pings::spreadFalls()
{
    constexpr double NoiseMm = 3;
    constexpr int Shots = 400;
    QMap<int, double> spread;
    for (const int pings : {1, 3, 5, 9}) {
        BoardEmulator board;
        board.setScene(Scene::defaultRoom());
        board.setRangeNoise(NoiseMm);
        board.setSeed(18);
        QVERIFY(board.start());
        ShotController controller;
        controller.setPingsPerShot(pings);
        QVERIFY(controller.open(board.portName()).opened);
        QVERIFY(!controller.initialise().isNull());
        QList<RecordingRow> rows;
        connect(&controller, &ShotController::shotTaken, this,
                [&](const Shot &shot) { rows << shot.row; });
        for (int i = 0; i < Shots; ++i)
            QVERIFY(controller.shoot(90));
        spread[pings] = sidewaysSpread(rows);
        // A spread of -1, from too few plotted points, would pass as a small one in the
        // comparisons after the loop, so it is caught here.
        QVERIFY(spread[pings] >= 0);
        qInfo("%d ping(s), noise %.0f mm per sensor: sideways spread %.1f mm", pings, NoiseMm,
              spread[pings]);
    }
    QVERIFY(spread[1] > spread[3] && spread[3] > spread[5] && spread[5] > spread[9]);
    QVERIFY2(spread[1] >= 1.6 * spread[5],
             qPrintable(QStringLiteral("%1 mm against %2 mm").arg(spread[1]).arg(spread[5])));
    QVERIFY2(spread[1] >= 2 * spread[9],
             qPrintable(QStringLiteral("%1 mm against %2 mm").arg(spread[1]).arg(spread[9])));
}

// A noisy series of five pings a shot, reopened in a new window: the same
// picture to the pixel, and the same distances shown.
void tst_Pings::windowReopensTheMedian()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    BoardEmulator board;
    board.setScene(Scene::defaultRoom());
    board.setRangeNoise(3);
    board.setSeed(5);
    QVERIFY(board.start());
    MainWindowImpl live;
    live.setRecordingFolder(dir.filePath("rec"));
    QVERIFY(live.actionPingi1->isChecked());
    live.actionPingi5->trigger();
    QCOMPARE(live.pingsPerShot(), 5);
    QVERIFY(!live.actionPingi1->isChecked());
    rig::choose(live, board);
    QVERIFY(rig::logLines(live).contains("Inicjacja powiodla sie, wersja oprogramowania: 1.0"));
    live.ograniczenie_serwa->setChecked(true);
    live.obszar->setValue(40);
    board.clearRequests();
    // The readout, as the step bar has just moved half way.
    QString halfway;
    // Slots run in the order they were connected, so this one reads the label after the window's
    // own earlier connections have run.
    connect(live.shotController(), &ShotController::seriesProgress, this, [&](int step) {
        if (step == 40)
            halfway = live.findChild<QLabel *>(QStringLiteral("seriesReadout"))->text();
    });
    live.pomiar_seria->click();
    // The first check is made at once, so the click must already have disabled the button;
    // otherwise the wait would end before the series had begun.
    QTRY_VERIFY_WITH_TIMEOUT(live.pomiar_seria->isEnabled(), 60000);
    // An area of 40 gives 40 angles to each side and the middle one, 2 * 40 + 1 = 81 servo moves,
    // and with five pings at each 405 measurements.
    QCOMPARE(requestsOf(board, CMD_SERVO), 81);
    QCOMPARE(requestsOf(board, CMD_MEASURE), 5 * 81);
    QVERIFY2(QRegularExpression("^Seria: 50 %, zostalo \\d+ s \\(5 pomiarow na krok\\)$")
                 .match(halfway)
                 .hasMatch(),
             qPrintable(halfway));

    const QString file = live.recorder()->currentFile();
    RecordingReader reader;
    QVERIFY2(reader.read(file), qPrintable(reader.errorMessage(file)));
    QCOMPARE(reader.rows().size(), 81);
    for (const RecordingRow &row : reader.rows()) {
        QVERIFY(row.note.startsWith("pings "));
        QCOMPARE(row.note.split(' ').size(), 1 + 5);
    }
    const QImage picture = exported(live, dir.filePath("live.png"));

    // A new window with the live one's options, as the next run would have them.
    MainWindowImpl reopened;
    reopened.ograniczenie_serwa->setChecked(true);
    reopened.obszar->setValue(40);
    QVERIFY(reopened.openRecording(file));
    QCOMPARE(reopened.widget->storedPoints(), live.widget->storedPoints());
    QCOMPARE(exported(reopened, dir.filePath("reopened.png")), picture);
    QCOMPARE(reopened.label_lewy->text(), live.label_lewy->text());
    QCOMPARE(reopened.label_prawy->text(), live.label_prawy->text());
}

void tst_Pings::readoutNamesThePings_data()
{
    QTest::addColumn<int>("pings");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("text");

    // Step 144 of 360 is 40 %. readoutNamesThePings passes 10 for each step done, so as
    // milliseconds the 216 steps left take 2160, and 3 s is that rounded up.
    QTest::newRow("one ping, as ever") << 1 << 144 << "Seria: 40 %, zostalo 3 s";
    QTest::newRow("three") << 3 << 144 << "Seria: 40 %, zostalo 3 s (3 pomiary na krok)";
    QTest::newRow("five") << 5 << 144 << "Seria: 40 %, zostalo 3 s (5 pomiarow na krok)";
    // At step 0 no time has passed to judge by, so the text has no seconds but still names the
    // pings.
    QTest::newRow("nine, before an estimate") << 9 << 0 << "Seria: 0 % (9 pomiarow na krok)";
}

void tst_Pings::readoutNamesThePings()
{
    QFETCH(int, pings);
    QFETCH(int, step);
    QFETCH(QString, text);
    QCOMPARE(StatusReadout::seriesText(step, 360, step * 10, pings), text);
}

// The rows of sonarscan --pings hold the median of the pairs in their note,
// and --from draws them as the window reopens them.
void tst_Pings::sonarscanPings()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    BoardEmulator board;
    board.setScene(Scene::defaultRoom());
    board.setRangeNoise(3);
    board.setSeed(9);
    QVERIFY(board.start());
    const QString csv = dir.filePath("wall.csv");
    QProcess scan;
    scan.start(QStringLiteral(SONARSCAN), {"--port", board.portName(), "--width", "40", "--pings",
                                           "3", "--csv", csv, "--quiet"});
    // waitForFinished does not run this thread's event loop, so the board has to answer the other
    // process without it.
    QVERIFY(scan.waitForFinished(60000));
    QCOMPARE(scan.exitCode(), 0);
    QCOMPARE(requestsOf(board, CMD_MEASURE), 3 * 81);

    RecordingReader reader;
    QVERIFY2(reader.read(csv), qPrintable(reader.errorMessage(csv)));
    QCOMPARE(reader.rows().size(), 81);
    for (const RecordingRow &row : reader.rows()) {
        const QStringList pairs = row.note.split(' ').mid(1);
        QCOMPARE(pairs.size(), 3);
        QList<int> lefts;
        QList<int> rights;
        for (const QString &pair : pairs) {
            lefts << pair.section('/', 0, 0).toInt();
            rights << pair.section('/', 1, 1).toInt();
        }
        // The sides are sorted apart, so the medians may come from different pings: 4000/4060
        // 4010/4100 4040/4090 give 4010 on the left and 4090 on the right.
        std::sort(lefts.begin(), lefts.end());
        std::sort(rights.begin(), rights.end());
        QCOMPARE(row.left, lefts.at(1));
        QCOMPARE(row.right, rights.at(1));
    }

    const QString png = dir.filePath("from.png");
    QProcess from;
    from.start(QStringLiteral(SONARSCAN), {"--from", csv, "--png", png});
    QVERIFY(from.waitForFinished(30000));
    QCOMPARE(from.exitCode(), 0);
    MainWindowImpl window;
    QVERIFY(window.openRecording(csv));
    QCOMPARE(QImage(png).convertToFormat(QImage::Format_ARGB32),
             exported(window, dir.filePath("window.png")));
}

void tst_Pings::sonarscanRefuses_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("none") << QStringList{"--demo", "--pings", "0"};
    QTest::newRow("ten") << QStringList{"--demo", "--pings", "10"};
    QTest::newRow("not a number") << QStringList{"--demo", "--pings", "x"};
    QTest::newRow("twice") << QStringList{"--demo", "--pings", "3", "--pings", "5"};
    // No a.csv is there either, but the message has to name --pings all the same: a complaint
    // about the file alone is not enough.
    QTest::newRow("with --from") << QStringList{"--from", "a.csv",   "--png",
                                                "a.png",  "--pings", "3"};
}

void tst_Pings::sonarscanRefuses()
{
    QFETCH(QStringList, arguments);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcess scan;
    // An empty folder as the working directory: a relative file name such as a.png would land
    // there and show in the last check.
    scan.setWorkingDirectory(dir.path());
    scan.start(QStringLiteral(SONARSCAN), arguments);
    QVERIFY(scan.waitForFinished(30000));
    QCOMPARE(scan.exitCode(), 2);
    QVERIFY(scan.readAllStandardError().contains("--pings"));
    QCOMPARE(scan.readAllStandardOutput(), QByteArray());
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

QTEST_MAIN(tst_Pings)
#include "tst_pings.moc"
