// SPDX-License-Identifier: MIT
// Recordings as the window makes and reopens them: every shot a row, the
// recording's bounds, the Plik menu, faults of the file, and the command line.
#include "application.h"
#include "echoposition.h"
#include "fullstorage.h"
#include "linkrig.h"
#include "portlock.h"
#include "protocol.h"
#include "recorder.h"
#include "recordingreader.h"
#include "recordingwriter.h"
#include "replayplayer.h"
#include "replaytimeline.h"
#include "scene.h"
#include "settingsfolder.h"
#include "sweeppath.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

Q_DECLARE_METATYPE(BoardEmulator::FaultSpec)

namespace {

const char ChildMode[] = "--sweep-and-report";
const SettingsFolder settingsFolder;
const QString Dash = QStringLiteral(" \u2014 ");

QByteArray contents(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeFile(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QStringList recordingsIn(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name);
}

// Answers every file dialog with a fixed name and counts the questions.
struct DialogStub
{
    QString answer;
    int calls = 0;

    MainWindowImpl::SaveFileDialog function()
    {
        return [this](QWidget *, const QString &, const QString &, const QString &) {
            ++calls;
            return answer;
        };
    }
};

void runSeries(MainWindowImpl &window)
{
    window.pomiar_seria->click();
    QTRY_VERIFY_WITH_TIMEOUT(window.pomiar_seria->isEnabled(), 60000);
}

QImage exported(MainWindowImpl &window, const QString &fileName)
{
    DialogStub dialog{fileName};
    window.setSaveFileDialog(dialog.function());
    window.actionZapiszObraz->trigger();
    return QImage(fileName).convertToFormat(QImage::Format_ARGB32);
}

int differingPixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size() || a.isNull())
        return -1;
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

// The rows of a 180-degree series in order: each at the angle of its shot,
// with the raw pair the demo room gives there.
void compareWithSweep(const QList<RecordingRow> &rows, qsizetype count, int firstShot = 0)
{
    const Scene room = Scene::defaultRoom();
    SweepPath path(180);
    for (int i = 0; i < firstShot; ++i)
        path.advance();
    for (qsizetype i = 0; i < count; ++i, path.advance()) {
        const RecordingRow &row = rows.at(i);
        QCOMPARE(row.angle, path.angle());
        QVERIFY(row.measured);
        const std::pair<int, int> expected = room.ranges(path.angle());
        QCOMPARE(row.left, expected.first);
        QCOMPARE(row.right, expected.second);
    }
}

// The child's side of killedMidSweep: sweeps the board into folder and
// prints the number of shots whose rows are written. A shot's row is written
// before the next shot turns the beam, so each turn after the first reports
// the shots before it.
int sweepAndReport(const QString &device, const QString &folder)
{
    MainWindowImpl window;
    window.setRecordingFolder(folder);
    int turns = 0;
    QObject::connect(&window, &MainWindowImpl::rysuj_sonar, [&turns] {
        if (++turns > 1) {
            std::printf("%d\n", turns - 1);
            std::fflush(stdout);
        }
    });
    window.choosePort(device);
    window.pomiar_seria->click();
    return QCoreApplication::exec();
}

} // namespace

class tst_Replay : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void shotsAsRows_data();
    void shotsAsRows();
    void liveThenReopened();
    void killedMidSweep();
    void openFaults_data();
    void openFaults();
    void cutLastLineOpens();
    void filterStatesOfTheFile();
    void fadesAtTheRecordingsPace();
    void unwritableFolder();
    void folderRemovedMidRecording();
    void recordingBounds();
    void openDuringSweep();
    void seriesWaitsForOpen();
    void saveRecordingAs();
    void saveRecordingSuffix_data();
    void saveRecordingSuffix();
    void saveInPlace_data();
    void saveInPlace();
    void recordingsFolder();
    void commandLine_data();
    void commandLine();
    void bareFileOpens();
    void helpListsOptions();

private:
    void startLive();
    void shoot(int times = 1);

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<BoardEmulator> board;
    std::unique_ptr<MainWindowImpl> window;
};

void tst_Replay::init()
{
    QFile::remove(settingsFolder.file());
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    board = std::make_unique<BoardEmulator>();
    board->setScene(Scene::defaultRoom());
    QVERIFY(board->start());
    window = std::make_unique<MainWindowImpl>();
}

void tst_Replay::cleanup()
{
    window.reset();
    board.reset();
    dir.reset();
}

// Recording into rec/ of the temporary folder, port open.
void tst_Replay::startLive()
{
    window->setRecordingFolder(dir->filePath(QStringLiteral("rec")));
    rig::choose(*window, *board);
    QVERIFY(window->textEdit->toPlainText().contains(QLatin1String("Inicjacja powiodla sie")));
}

void tst_Replay::shoot(int times)
{
    for (int i = 0; i < times; ++i)
        window->pomiar_jeden->click();
}

void tst_Replay::shotsAsRows_data()
{
    using Fault = BoardEmulator::Fault;
    QTest::addColumn<BoardEmulator::FaultSpec>("fault");
    QTest::addColumn<bool>("noEcho");
    QTest::addColumn<bool>("measured");
    QTest::addColumn<bool>("plotted");

    const auto onMeasure = [](Fault kind, const QByteArray &frame = QByteArray()) {
        BoardEmulator::FaultSpec spec;
        spec.kind = kind;
        spec.frame = frame;
        spec.command = CMD_MEASURE;
        return spec;
    };
    QTest::newRow("full reply") << onMeasure(Fault::None) << false << true << true;
    QTest::newRow("no echo on the left") << onMeasure(Fault::None) << true << true << false;
    QTest::newRow("ST_RETRY") << onMeasure(Fault::Retry) << false << false << false;
    QTest::newRow("short reply") << onMeasure(Fault::Fixed, QByteArray::fromHex("AA0037")) << false
                                 << false << false;
}

// One row per shot that reaches the display, at the angle the board last
// acknowledged, plotted exactly when the view stores a point.
void tst_Replay::shotsAsRows()
{
    QFETCH(BoardEmulator::FaultSpec, fault);
    QFETCH(bool, noEcho);
    QFETCH(bool, measured);
    QFETCH(bool, plotted);

    const Scene room = Scene::defaultRoom();
    if (noEcho)
        board->setRangeModel([&room](int angle) {
            return std::pair<int, int>(RAW_OUT_OF_RANGE, room.ranges(angle).second);
        });
    board->setFault(fault);
    startLive();
    window->dial_kat->setValue(120);
    shoot();

    RecordingReader reader;
    const QString file = window->recorder()->currentFile();
    QVERIFY2(reader.read(file), qPrintable(reader.errorMessage(file)));
    QCOMPARE(reader.rows().size(), 1);
    const RecordingRow &row = reader.rows().first();
    QCOMPARE(row.angle, 120);
    QCOMPARE(row.measured, measured);
    if (measured) {
        QCOMPARE(row.left, noEcho ? RAW_OUT_OF_RANGE : room.ranges(120).first);
        QCOMPARE(row.right, room.ranges(120).second);
    }
    QCOMPARE(row.plotted, plotted);
    QCOMPARE(window->widget->storedPoints().size(), qsizetype(plotted));
}

// The whole path: live sweep to file, file back to the same picture.
void tst_Replay::liveThenReopened()
{
    window->resize(1100, 705);
    window->siatka->setChecked(true);
    startLive();
    // The difference test goes off for the last 161 shots.
    int turns = 0;
    connect(window.get(), &MainWindowImpl::rysuj_sonar, this, [&] {
        if (++turns == 201)
            window->ograniczenie->setChecked(false);
    });
    runSeries(*window);

    const QString file = window->recorder()->currentFile();
    RecordingReader reader;
    QVERIFY2(reader.read(file), qPrintable(reader.errorMessage(file)));
    const QList<RecordingRow> &rows = reader.rows();
    QCOMPARE(rows.size(), 361);
    compareWithSweep(rows, rows.size());
    QCOMPARE(reader.metadata().device, board->portName());
    QCOMPARE(reader.metadata().firmware, QStringLiteral("1.0"));

    // plotted says which shots gave the view's points, in order.
    QList<int> plottedAngles;
    QList<QPoint> plottedPoints;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const RecordingRow &row = rows[i];
        QCOMPARE(row.filter, i < 200);
        if (row.plotted) {
            plottedAngles << 90 - row.angle;
            plottedPoints << markerCorner(*echoPosition(row.left, row.right, row.filter));
        }
    }
    const QList<QPoint> livePoints = window->widget->storedPoints();
    const QList<int> liveAngles = window->widget->storedAngles();
    QCOMPARE(plottedAngles, liveAngles);
    QCOMPARE(plottedPoints, livePoints);

    // The front wall at 1200 mm fills the beam from 83 to 97 degrees. Both
    // ranges are floored to whole units of 4.25 mm, and the lateral estimate
    // from the difference of their squares moves some 28 units per unit of
    // difference at this distance; turned by the angle, that leaves y within
    // three units of the wall, and within one straight ahead.
    int nearAhead = 0;
    for (const RecordingRow &row : rows) {
        if (qAbs(row.angle - 90) > 7)
            continue;
        QVERIFY(row.plotted);
        ++nearAhead;
        const double limit = (row.angle == 90 ? 1 : 3) * MmPerViewUnit;
        QVERIFY2(qAbs(row.position.y() - 1200) <= limit,
                 qPrintable(QStringLiteral("%1 deg: y %2").arg(row.angle).arg(row.position.y())));
    }
    QCOMPARE(nearAhead, 31);

    const QImage live = exported(*window, dir->filePath(QStringLiteral("live.png")));
    const QString liveLeft = window->label_lewy->text();
    const QString liveRight = window->label_prawy->text();
    const int liveBar = window->progresL->value();
    window->label_lewy->clear();
    window->label_prawy->clear();
    window->progresL->setValue(0);
    const QByteArray recorded = contents(file);

    // Whatever the check box says now, the file's own test states apply.
    window->ograniczenie->setChecked(true);
    DialogStub open{file};
    window->setOpenFileDialog(open.function());
    window->actionOtworzNagranie->trigger();
    QCOMPARE(open.calls, 1);
    QCOMPARE(window->widget->storedPoints(), livePoints);
    QCOMPARE(window->widget->storedAngles(), liveAngles);
    QCOMPARE(differingPixels(exported(*window, dir->filePath(QStringLiteral("open.png"))), live),
             0);
    QCOMPARE(window->widget->currentDifferenceLimit(), int(Qt::Checked));
    QCOMPARE(window->label_lewy->text(), liveLeft);
    QCOMPARE(window->label_prawy->text(), liveRight);
    QCOMPARE(window->progresL->value(), liveBar);
    QCOMPARE(window->windowTitle(), "sonarpanel" + Dash + QFileInfo(file).fileName());
    // Opening writes nothing.
    QCOMPARE(recordingsIn(window->recorder()->folder()).size(), 1);
    QCOMPARE(contents(file), recorded);
}

// A child sweeping the board is killed part way: every shot it reported is
// in the file, and the file opens.
void tst_Replay::killedMidSweep()
{
    const QString folder = dir->filePath(QStringLiteral("rec"));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {ChildMode, board->portName(), folder});
    QVERIFY(child.waitForStarted());
    QByteArray output;
    // The last line printed whole; one being printed may come in pieces.
    const auto reported = [&output] {
        const qsizetype end = output.lastIndexOf('\n');
        if (end < 0)
            return 0;
        const qsizetype start = output.lastIndexOf('\n', end - 1) + 1;
        return output.mid(start, end - start).toInt();
    };
    while (reported() < 100 && child.waitForReadyRead(20000))
        output += child.readAllStandardOutput();
    QVERIFY2(reported() >= 100, output.right(200).constData());
    ::kill(pid_t(child.processId()), SIGKILL);
    QVERIFY(child.waitForFinished(10000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    // The killed child could not take its port's lock file with it.
    PortLock::clearStale(board->portName());
    QVERIFY(PortLock::fileFor(board->portName()).isEmpty() ||
            !QFile::exists(PortLock::fileFor(board->portName())));
    output += child.readAllStandardOutput();
    const int shots = reported();
    QVERIFY(shots >= 100);

    const QStringList files = recordingsIn(folder);
    QCOMPARE(files.size(), 1);
    const QString file = QDir(folder).filePath(files.first());
    RecordingReader reader;
    QVERIFY2(reader.read(file), qPrintable(reader.errorMessage(file)));
    QVERIFY(reader.rows().size() >= shots);
    QVERIFY(reader.rows().size() <= shots + 1);
    compareWithSweep(reader.rows(), reader.rows().size());

    QVERIFY(window->openRecording(file));
    qsizetype plotted = 0;
    for (const RecordingRow &row : reader.rows())
        plotted += row.plotted;
    QCOMPARE(window->widget->storedPoints().size(), plotted);
}

void tst_Replay::openFaults_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("reason");

    const QByteArray head = "# device /dev/pts/3\n# firmware 1.0\n"
                            "# started 2026-12-22T03:15:00+01:00\n" +
                            QByteArray(RecordingHeader) + '\n';
    const QByteArray good = "0,90,5000,5000,425.000,425.000,1,1,0.000,420.750,\n";

    QTest::newRow("not a recording")
        << QByteArray("a,b,c\n1,2,3\n") << 1 << "to nie jest nagranie (zly naglowek)";
    QTest::newRow("no header") << QByteArray("# device x\n") << 2
                               << "to nie jest nagranie (brak naglowka)";
    QTest::newRow("not a number") << head + good +
                                         "21,9O,5000,5000,425.000,425.000,1,1,0.000,420.750,\n"
                                  << 6 << "pole angle_deg nie jest liczba: \"9O\"";
    QTest::newRow("angle") << head + good + good +
                                  "42,181,5000,5000,425.000,425.000,1,1,0.000,420.750,\n"
                           << 7 << "kat 181 poza zakresem 0..180";
    QTest::newRow("raw range") << head + "0,90,65536,5000,,425.000,1,0,,,\n"
                               << 5 << "zasieg 65536 poza zakresem 0..65535";
    QTest::newRow("fields") << head + good + "21,90,5000,5000,425.000,425.000,1,1,0.000,420.750\n"
                            << 6 << "zla liczba pol: 10 zamiast 11";
    // A fault of the whole file has no line.
    QTest::newRow("unreadable") << QByteArray() << 0
                                << "nie mozna odczytac pliku (No such file or directory)";
    QTest::newRow("too large") << QByteArray() << 0 << "plik wiekszy niz 1 GiB";
    // Read to an end that never comes, or not at all: refused at once.
    QTest::newRow("FIFO without a writer")
        << QByteArray() << 0 << "nie mozna odczytac pliku (to nie jest zwykly plik)";
    QTest::newRow("/dev/zero") << QByteArray() << 0
                               << "nie mozna odczytac pliku (to nie jest zwykly plik)";
    QTest::newRow("a folder") << QByteArray() << 0 << "nie mozna odczytac pliku (Is a directory)";
}

// Each fault is told with its line, and nothing changes: the view, the
// labels, the title and the live recording, which goes on in the same file.
void tst_Replay::openFaults()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, line);
    QFETCH(QString, reason);

    startLive();
    window->ograniczenie->setChecked(false);
    shoot();
    const QString recording = window->recorder()->currentFile();
    QVERIFY(!recording.isEmpty());
    const QList<QPoint> points = window->widget->storedPoints();
    QCOMPARE(points.size(), 1);
    const QString left = window->label_lewy->text();
    const QString title = window->windowTitle();
    const QStringList log = rig::logLines(*window);

    const QByteArrayView tag(QTest::currentDataTag());
    QString file = dir->filePath(QStringLiteral("bad.csv"));
    if (tag == "/dev/zero")
        file = QStringLiteral("/dev/zero");
    if (tag == "a folder")
        QVERIFY(QDir().mkdir(file));
    if (tag == "FIFO without a writer")
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    if (tag == "too large") {
        QFile big(file);
        QVERIFY(big.open(QIODevice::WriteOnly));
        QVERIFY(big.resize(RecordingReader::MaxFileSize + 1)); // sparse
    } else if (!bytes.isEmpty()) {
        writeFile(file, bytes);
    }
    DialogStub open{file};
    window->setOpenFileDialog(open.function());
    window->actionOtworzNagranie->trigger();

    const QString where = line ? QStringLiteral(", wiersz %1").arg(line) : QString();
    QCOMPARE(rig::logLines(*window),
             log + QStringList("Blad w pliku " + file + where + ": " + reason));
    QCOMPARE(rig::status(*window), QStringLiteral("Nie mozna otworzyc nagrania"));
    QCOMPARE(window->widget->storedPoints(), points);
    QCOMPARE(window->label_lewy->text(), left);
    QCOMPARE(window->windowTitle(), title);
    shoot();
    QCOMPARE(window->recorder()->currentFile(), recording);
    QCOMPARE(contents(recording).count('\n'), 4 + 2);
}

// A crash while writing leaves the last row without its end: it is skipped
// with a note and the rest opens.
void tst_Replay::cutLastLineOpens()
{
    const QString file = dir->filePath(QStringLiteral("cut.csv"));
    writeFile(file, QByteArray(RecordingHeader) + '\n' +
                        "0,90,5000,5000,425.000,425.000,1,1,0.000,420.750,\n"
                        "21,91,4000,4400,340.000,374.000,1,1,");
    QVERIFY(window->openRecording(file));
    QCOMPARE(rig::logLines(*window),
             QStringList("Ostatni wiersz 3 urwany (brak konca wiersza), pominiety"));
    QCOMPARE(window->widget->storedPoints(), QList<QPoint>({QPoint(-2, -98)}));
    QCOMPARE(window->label_lewy->text(), QStringLiteral("Lewy: 42.5 cm"));
    QCOMPARE(window->widget->currentBeamAngle(), 0);
}

// The demo room's sensors never differ by 500, so the test's states are shown
// here: a far-apart pair dropped under the test and kept without it, whatever
// the check box says, which the view follows again afterwards.
void tst_Replay::filterStatesOfTheFile()
{
    const QString file = dir->filePath(QStringLiteral("pairs.csv"));
    writeFile(file, QByteArray(RecordingHeader) + '\n' +
                        "0,90,4000,5000,340.000,425.000,1,0,,,\n"
                        "21,90,4000,5000,340.000,425.000,0,1,-16.881,361.250,\n");
    const QList<QPoint> kept{markerCorner(*echoPosition(4000, 5000, false))};
    for (const bool checked : {true, false}) {
        window->ograniczenie->setChecked(checked);
        QVERIFY(window->openRecording(file));
        QCOMPARE(window->widget->storedPoints(), kept);
        QCOMPARE(window->widget->currentDifferenceLimit(), checked ? 2 : 0);
    }
}

// With the echoes fading over 15 s, the opened recording shows them as they
// were at its last shot, and each shot of the replay as it was live then: the
// recording's times age them, whatever the clock says meanwhile.
void tst_Replay::fadesAtTheRecordingsPace()
{
    const QString file = dir->filePath(QStringLiteral("fading.csv"));
    QByteArray rows = QByteArray(RecordingHeader) + '\n';
    rows += RecordingWriter::formatRow(RecordingRow::measurement(0, 90, 4000, 4000, true));
    for (int second = 1; second <= 20; ++second)
        rows += RecordingWriter::formatRow(
            RecordingRow::measurement(second * 1000, 30, 6000, 6000, true));
    writeFile(file, rows);
    window->actionPoswiata15s->trigger();
    window->actionKolorStrona->trigger();
    QVERIFY(window->openRecording(file));
    rysowanie *view = window->widget;
    // Grabbed first: the first grab lays the window out, which sizes the view.
    const auto shown = [view] {
        const QImage image = view->grab().toImage();
        const QPointF at =
            view->viewTransform().mmToPixels(markerCentreMm(view->shots().echoes().first()));
        return image.pixel(int(std::floor(at.x())), int(std::floor(at.y())));
    };
    // Okabe and Ito's bluish green, for an echo both sensors heard alike.
    const QRgb full = qRgb(0, 158, 115);
    QCOMPARE(shown(), qRgb(0, 0, 0));
    ReplayTimeline *timeline = window->replayPlayer()->timeline();
    timeline->seek(1);
    QCOMPARE(shown(), full);
    timeline->seek(9); // at 8 s
    const QRgb faded = shown();
    QVERIFY2(qAbs(qGreen(faded) - qRound(158 * 7 / 15.0)) <= 1,
             qPrintable(QString::number(faded, 16)));
    QTest::qWait(600);
    QCOMPARE(shown(), faded);
    timeline->seek(16); // at 15 s
    QCOMPARE(shown(), qRgb(0, 0, 0));
}

// A file where the folder should be: measuring goes on, and the failure is
// told once per recording.
void tst_Replay::unwritableFolder()
{
    writeFile(dir->filePath(QStringLiteral("file")), "not a folder");
    window->setRecordingFolder(dir->filePath(QStringLiteral("file/rec")));
    rig::choose(*window, *board);
    window->ograniczenie->setChecked(false);
    const QStringList before = rig::logLines(*window);
    const QString message = "Nie mozna zapisac nagrania: " + dir->filePath(QStringLiteral("file")) +
                            ": " + qt_error_string(ENOTDIR);

    shoot(3);
    QCOMPARE(window->widget->storedPoints().size(), 3);
    QVERIFY(window->label_lewy->text().startsWith(QLatin1String("Lewy: ")));
    QCOMPARE(rig::logLines(*window), before + QStringList(message));
    QCOMPARE(rig::status(*window), QStringLiteral("Nie mozna zapisac nagrania"));

    window->actionWyczysc->trigger();
    shoot(2);
    QCOMPARE(rig::logLines(*window), before + QStringList({message, message}));
}

// The rows would go on into a file with no name: told once, and the next
// recording makes the folder again.
void tst_Replay::folderRemovedMidRecording()
{
    startLive();
    shoot(2);
    const QString recording = window->recorder()->currentFile();
    QVERIFY(!recording.isEmpty());
    const QStringList before = rig::logLines(*window);
    QVERIFY(QDir(dir->filePath(QStringLiteral("rec"))).removeRecursively());

    shoot(2);
    QCOMPARE(window->widget->storedPoints().size(), 4);
    QCOMPARE(rig::logLines(*window),
             before + QStringList("Nie mozna zapisac nagrania: " + recording + ": plik usuniety"));
    QCOMPARE(rig::status(*window), QStringLiteral("Nie mozna zapisac nagrania"));

    window->actionWyczysc->trigger();
    shoot();
    const QString next = window->recorder()->currentFile();
    QVERIFY(!next.isEmpty());
    QCOMPARE(contents(next).count('\n'), 4 + 1);
}

// From the first shot after the port opens, after Wyczysc or after opening a
// recording, to Wyczysc, closing the port, or opening a recording.
void tst_Replay::recordingBounds()
{
    QCOMPARE(window->windowTitle(), QStringLiteral("sonarpanel"));
    startLive();
    Recorder *recorder = window->recorder();
    QCOMPARE(window->windowTitle(), "sonarpanel" + Dash + board->portName());
    QCOMPARE(recordingsIn(recorder->folder()), QStringList());

    const auto rowsOf = [](const QString &file) {
        RecordingReader reader;
        return reader.read(file) ? reader.rows().size() : -1;
    };
    QStringList files;
    shoot(2);
    files << recorder->currentFile();
    QVERIFY(contents(files[0]).startsWith("# device " + board->portName().toUtf8() + "\n"));
    window->actionWyczysc->trigger();
    QVERIFY(!recorder->isRecording());
    shoot();
    files << recorder->currentFile();
    window->actionDisconnect->trigger();
    QVERIFY(!recorder->isRecording());
    window->actionConnect->trigger();
    QVERIFY(!recorder->isRecording());
    shoot(3);
    files << recorder->currentFile();
    QVERIFY(window->openRecording(files[0]));
    QVERIFY(!recorder->isRecording());
    QCOMPARE(window->windowTitle(), "sonarpanel" + Dash + QFileInfo(files[0]).fileName());
    shoot();
    files << recorder->currentFile();
    QCOMPARE(window->windowTitle(), "sonarpanel" + Dash + board->portName());

    QCOMPARE(QSet<QString>(files.begin(), files.end()).size(), 4);
    QCOMPARE(recordingsIn(recorder->folder()).size(), 4);
    QList<qsizetype> rows;
    for (const QString &file : files)
        rows << rowsOf(file);
    QCOMPARE(rows, QList<qsizetype>({2, 1, 3, 1}));

    board->vanish();
    QTRY_VERIFY(window->textEdit->toPlainText().endsWith(QLatin1String("Urzadzenie odlaczone")));
    QVERIFY(!recorder->isRecording());
}

// Opening a recording mid-sweep leaves the sweep going; its next shot begins
// a new recording, drawn over the opened one.
void tst_Replay::openDuringSweep()
{
    const QString file = dir->filePath(QStringLiteral("old.csv"));
    writeFile(file, QByteArray(RecordingHeader) +
                        "\n0,90,5000,5000,425.000,425.000,1,1,0.000,420.750,\n");
    startLive();
    QString first;
    int turns = 0;
    connect(window.get(), &MainWindowImpl::rysuj_sonar, this, [&] {
        // Between two shots, as a menu action comes.
        if (++turns == 51) {
            QTimer::singleShot(0, this, [&] {
                first = window->recorder()->currentFile();
                QVERIFY(window->openRecording(file));
            });
        }
    });
    runSeries(*window);
    QCOMPARE(turns, 361);
    const QString second = window->recorder()->currentFile();
    QVERIFY(!second.isEmpty() && second != first);
    RecordingReader before, after;
    QVERIFY(before.read(first));
    QVERIFY(after.read(second));
    QCOMPARE(before.rows().size(), 51);
    QCOMPARE(after.rows().size(), 310);
    compareWithSweep(after.rows(), after.rows().size(), 51);
    qsizetype plotted = 1; // the opened file's
    for (const RecordingRow &row : after.rows())
        plotted += row.plotted;
    QCOMPARE(window->widget->storedPoints().size(), plotted);
    QCOMPARE(window->widget->storedPoints().first(), QPoint(-2, -98));
}

// A series shot that falls due while a long recording is read and drawn
// waits until it is shown: the events served between pieces of the open
// start no exchange. The series goes on after it.
void tst_Replay::seriesWaitsForOpen()
{
    const QString file = dir->filePath(QStringLiteral("long.csv"));
    QByteArray text = QByteArray(RecordingHeader) + '\n';
    while (text.size() < 4 << 20)
        text += "0,90,5000,5000,425.000,425.000,1,1,0.000,420.750,\n";
    writeFile(file, text);
    startLive();
    bool opening = false;
    int shotsWhileOpening = 0;
    int turns = 0;
    connect(window.get(), &MainWindowImpl::rysuj_sonar, this, [&] {
        shotsWhileOpening += opening;
        if (++turns == 5) {
            QTimer::singleShot(0, this, [&] {
                opening = true;
                QVERIFY(window->openRecording(file));
                opening = false;
            });
        }
    });
    window->pomiar_seria->click();
    QTRY_VERIFY(turns >= 10);
    window->actionStop->trigger();
    QCOMPARE(shotsWhileOpening, 0);
}

void tst_Replay::saveInPlace_data()
{
    QTest::addColumn<bool>("image");
    QTest::addColumn<QString>("target"); // made in the temporary folder: a FIFO, or "full"
    QTest::addColumn<QString>("reason"); // empty: saved

    QTest::newRow("recording into a FIFO") << false << "pipe.csv" << QString();
    QTest::newRow("image into a FIFO") << true << "pipe.png" << QString();
    QTest::newRow("recording onto the full device") << false << "full"
                                                    << ": " + qt_error_string(ENOSPC);
}

// A pipe or a device chosen in the dialog gets the bytes itself and stays
// what it was; a rename would have put a plain file in its place.
void tst_Replay::saveInPlace()
{
    QFETCH(bool, image);
    QFETCH(QString, target);
    QFETCH(QString, reason);

    startLive();
    shoot(2);
    const bool fifo = target != QLatin1String("full");
    target = dir->filePath(target);
    if (fifo) {
        QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
    } else {
        QString why;
        REQUIRE_MADE(makeFullDevice(target, &why), why);
    }
    const QByteArray native = QFile::encodeName(target);
    const int reader = fifo ? ::open(native.constData(), O_RDONLY | O_NONBLOCK) : -1;
    QVERIFY(!fifo || reader >= 0);
    struct stat before;
    QCOMPARE(::stat(native.constData(), &before), 0);
    const QStringList log = rig::logLines(*window);

    DialogStub dialog{target};
    window->setSaveFileDialog(dialog.function());
    (image ? window->actionZapisz_jako : window->actionZapiszNagranie)->trigger();
    QByteArray received;
    char buffer[4096];
    for (ssize_t n; fifo && (n = ::read(reader, buffer, sizeof buffer)) > 0;)
        received.append(buffer, n);
    if (fifo)
        ::close(reader);

    struct stat after;
    QCOMPARE(::stat(native.constData(), &after), 0);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_ino, before.st_ino);
    if (!reason.isEmpty()) {
        QCOMPARE(rig::logLines(*window),
                 log + QStringList("Nie mozna zapisac pliku " + target + reason));
        return;
    }
    QCOMPARE(rig::logLines(*window), log);
    if (image)
        QVERIFY(received.startsWith("\x89PNG"));
    else
        QCOMPARE(received, contents(window->recorder()->currentFile()));
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::System),
             QStringList(QFileInfo(target).fileName()));
}

void tst_Replay::saveRecordingAs()
{
    DialogStub dialog{dir->filePath(QStringLiteral("copy.csv"))};
    window->setSaveFileDialog(dialog.function());
    window->actionZapiszNagranie->trigger();
    QCOMPARE(dialog.calls, 0);
    QCOMPARE(rig::status(*window), QStringLiteral("Nie ma jeszcze pomiarow"));

    startLive();
    shoot(2);
    window->actionZapiszNagranie->trigger();
    QCOMPARE(contents(dialog.answer), contents(window->recorder()->currentFile()));

    // An opened recording is the one saved; saving onto itself keeps it whole.
    const QString opened = dir->filePath(QStringLiteral("opened.csv"));
    const QByteArray openedBytes =
        QByteArray(RecordingHeader) + "\n0,90,5000,5000,425.000,425.000,1,1,0.000,420.750,\n";
    writeFile(opened, openedBytes);
    QVERIFY(window->openRecording(opened));
    window->actionZapiszNagranie->trigger();
    QCOMPARE(contents(dialog.answer), openedBytes);
    dialog.answer = opened;
    window->actionZapiszNagranie->trigger();
    QCOMPARE(contents(opened), openedBytes);

    const QStringList log = rig::logLines(*window);
    dialog.answer = dir->filePath(QStringLiteral("missing/copy.csv"));
    window->actionZapiszNagranie->trigger();
    QCOMPARE(rig::logLines(*window).size(), log.size() + 1);
    QVERIFY(rig::logLines(*window).last().startsWith("Nie mozna zapisac pliku " + dialog.answer +
                                                     ": "));
    QCOMPARE(rig::status(*window), QStringLiteral("Nie mozna zapisac pliku"));
}

void tst_Replay::saveRecordingSuffix_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");

    QTest::newRow("no extension") << "copy"
                                  << "copy.csv";
    QTest::newRow("csv") << "copy.csv"
                         << "copy.csv";
    QTest::newRow("another extension") << "copy.txt"
                                       << "copy.txt";
    QTest::newRow("dot in the folder") << "v1.2/copy"
                                       << "v1.2/copy.csv";
    // Written in place, as any pipe chosen in the dialog.
    QTest::newRow("FIFO") << "pipe"
                          << "pipe";
}

// "Zapisz nagranie jako..." gives a name without an extension its .csv, as
// the image save gives its .png.
void tst_Replay::saveRecordingSuffix()
{
    QFETCH(QString, chosen);
    QFETCH(QString, written);

    startLive();
    shoot();
    QVERIFY(QDir(dir->path()).mkpath(QStringLiteral("v1.2")));
    const QByteArray expected = contents(window->recorder()->currentFile());
    const bool fifo = chosen == QLatin1String("pipe");
    const QByteArray native = QFile::encodeName(dir->filePath(chosen));
    if (fifo)
        QCOMPARE(::mkfifo(native.constData(), 0600), 0);
    const int reader = fifo ? ::open(native.constData(), O_RDONLY | O_NONBLOCK) : -1;
    DialogStub dialog{dir->filePath(chosen)};
    window->setSaveFileDialog(dialog.function());
    window->actionZapiszNagranie->trigger();
    if (fifo) {
        QByteArray received(expected.size() + 1, '\0');
        QCOMPARE(::read(reader, received.data(), received.size()), expected.size());
        ::close(reader);
        QVERIFY(!QFile::exists(dir->filePath(chosen + ".csv")));
        return;
    }
    QCOMPARE(contents(dir->filePath(written)), expected);
    if (written != chosen)
        QVERIFY(!QFile::exists(dir->filePath(chosen)));
}

void tst_Replay::recordingsFolder()
{
    const QString folder = dir->filePath(QStringLiteral("not/yet"));
    window->setRecordingFolder(folder);
    QList<QUrl> shown;
    window->setUrlOpener([&](const QUrl &url) {
        shown << url;
        return true;
    });
    window->actionFolderNagran->trigger();
    QCOMPARE(shown, QList<QUrl>({QUrl::fromLocalFile(folder)}));
    QVERIFY(QFileInfo(folder).isDir());
    QCOMPARE(rig::logLines(*window), QStringList(QString()));

    window->setUrlOpener([](const QUrl &) { return false; });
    window->actionFolderNagran->trigger();
    QCOMPARE(rig::logLines(*window), QStringList("Nie mozna otworzyc folderu " + folder));
    QCOMPARE(rig::status(*window), QStringLiteral("Nie mozna otworzyc folderu nagran"));
}

void tst_Replay::commandLine_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("recordings");

    QTest::newRow("--recordings") << QStringList{"--recordings", "@"} << 1;
    QTest::newRow("--no-record") << QStringList{"--recordings", "@", "--no-record"} << 0;
}

// The program as started: --open shows the file, the port opens after it,
// and a shot is recorded or not.
void tst_Replay::commandLine()
{
    QFETCH(QStringList, options);
    QFETCH(int, recordings);

    const QString file = dir->filePath(QStringLiteral("old.csv"));
    writeFile(file, QByteArray(RecordingHeader) +
                        "\n0,90,5000,5000,425.000,425.000,1,1,0.000,420.750,\n");
    const QString folder = dir->filePath(QStringLiteral("rec"));
    options.replaceInStrings(QStringLiteral("@"), folder);
    Application application;
    QVERIFY(application.start(
        QStringList{"sonarpanel", "--open", file, "--port", board->portName()} + options));
    MainWindowImpl &w = *application.window();
    // Not from inside the read's event serving: the file is shown first.
    qsizetype pointsAtOpen = -1;
    connect(w.shotController(), &ShotController::portOpened, this,
            [&] { pointsAtOpen = w.widget->storedPoints().size(); });
    QTRY_VERIFY(w.textEdit->toPlainText().contains(QLatin1String("Inicjacja powiodla sie")));
    QCOMPARE(pointsAtOpen, 1);
    QCOMPARE(w.widget->storedPoints().size(), 1);
    QCOMPARE(w.windowTitle(), "sonarpanel" + Dash + "old.csv");
    QCOMPARE(w.recorder()->folder(), folder);
    w.pomiar_jeden->click();
    QCOMPARE(recordingsIn(folder).size(), recordings);
    QCOMPARE(w.windowTitle(), "sonarpanel" + Dash + board->portName());
}

// As a file manager starts it on a recording: the file alone, no option.
void tst_Replay::bareFileOpens()
{
    const QString file = dir->filePath(QStringLiteral("old.csv"));
    writeFile(file, QByteArray(RecordingHeader) +
                        "\n0,90,5000,5000,425.000,425.000,1,1,0.000,420.750,\n");
    Application application;
    QVERIFY(application.start(QStringList{"sonarpanel", "--no-record", file}));
    MainWindowImpl &w = *application.window();
    QTRY_COMPARE(w.windowTitle(), "sonarpanel" + Dash + "old.csv");
    QCOMPARE(w.widget->storedPoints().size(), 1);
}

void tst_Replay::helpListsOptions()
{
    QProcess process;
    process.start(QStringLiteral(SONARPANEL), {"--help"});
    QVERIFY(process.waitForFinished(10000));
    const QString help = QString::fromLocal8Bit(process.readAllStandardOutput());
    for (const char *option : {"--open <PLIK>", "--recordings <FOLDER>", "--no-record"})
        QVERIFY2(help.contains(QLatin1String(option)), option);
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], ChildMode) == 0)
        return sweepAndReport(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    QTEST_DISABLE_KEYPAD_NAVIGATION
    tst_Replay test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_replay.moc"
