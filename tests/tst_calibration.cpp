// SPDX-License-Identifier: MIT
#include "calibration.h"
#include "calibrationactions.h"
#include "linkrig.h"
#include "mainwindowimpl.h"
#include "recorder.h"
#include "recordingreader.h"
#include "recordingwriter.h"
#include "rysowanie.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <vector>

// The air's temperature and the servo's mounting turn raw pairs into other
// distances and bearings; the default leaves every number as it was.
class tst_Calibration : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void workedValues_data();
    void workedValues();
    void recordingNamesItsUnit();
    void olderRecordingKeepsItsNumbers();
    void damagedLines_data();
    void damagedLines();
    void viewPlacesEchoes_data();
    void viewPlacesEchoes();
    void windowRecordsAndReopens();
    void sonarscanOptions();
};

namespace {

Calibration calibrated(double temperature, int offset, bool reversed)
{
    Calibration calibration;
    if (!std::isnan(temperature))
        calibration.setTemperature(temperature);
    calibration.servoOffset = offset;
    calibration.reversed = reversed;
    return calibration;
}

bool near(double a, double b, double within)
{
    return std::abs(a - b) <= within;
}

} // namespace

void tst_Calibration::initTestCase()
{
    qputenv("XDG_CONFIG_HOME", QDir::tempPath().toUtf8() + "/tst_calibration-config");
}

void tst_Calibration::workedValues_data()
{
    QTest::addColumn<double>("temperature"); // NaN: none given
    QTest::addColumn<int>("offset");
    QTest::addColumn<bool>("reversed");
    QTest::addColumn<int>("angle");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    QTest::addColumn<double>("speed");
    QTest::addColumn<double>("leftMm");
    QTest::addColumn<int>("bearing");
    QTest::addColumn<QPointF>("mm");

    const double none = std::nan("");
    // 11765 counts on both sides: 235 view units each, so the echo lies on the
    // beam, 235 units (998.75 mm) ahead; 11765 x 0.085 = 1000.025 mm.
    QTest::newRow("no calibration") << none << 0 << false << 90 << 11765 << 11765 << 340.0
                                    << 1000.025 << 90 << QPointF(0, 998.75);
    // c(20) = 331.3 x sqrt(1 + 20/273.15) = 331.3 x 1.0359633 = 343.21462 m/s;
    // the count grows by 343.21462 / 340 = 1.0094548: 0.0858037 mm.
    QTest::newRow("20 C") << 20.0 << 0 << false << 90 << 11765 << 11765 << 343.21462 << 1009.480
                          << 90 << QPointF(0, 1008.193);
    // c(0) = 331.3 m/s; 331.3 / 340 = 0.9744118: 0.0828250 mm.
    QTest::newRow("0 C") << 0.0 << 0 << false << 90 << 11765 << 11765 << 331.3 << 974.436 << 90
                         << QPointF(0, 973.194);
    // c(-40) = 331.3 x sqrt(0.8535603) = 331.3 x 0.9238832 = 306.08253 m/s.
    QTest::newRow("-40 C") << -40.0 << 0 << false << 90 << 11765 << 11765 << 306.08253 << 900.265
                           << 90 << QPointF(0, 899.117);
    // Turned by 10 degrees: 998.75 mm along 100 degrees is
    // (998.75 cos 100, 998.75 sin 100) = (-173.431, 983.577).
    QTest::newRow("offset 10") << none << 10 << false << 90 << 11765 << 11765 << 340.0 << 1000.025
                               << 100 << QPointF(-173.431, 983.577);
    // 11765 / 11815: 235 and 236 units, across (236^2 - 235^2) / -23.6 =
    // -19.96, so m = -20, n = 236. At 30 degrees:
    // x = (-20 x 0.5 + 236 x 0.8660254) x 4.25 = 826.123,
    // y = (236 x 0.5 + 20 x 0.8660254) x 4.25 = 575.112.
    QTest::newRow("off the beam at 30") << none << 0 << false << 30 << 11765 << 11815 << 340.0
                                        << 1000.025 << 30 << QPointF(826.123, 575.112);
    // Reversed, the servo at 30 looks along 150 and the picture is mirrored.
    QTest::newRow("reversed at 30") << none << 0 << true << 30 << 11765 << 11815 << 340.0
                                    << 1000.025 << 150 << QPointF(-826.123, 575.112);
    // Mirrored, then turned by -5: 30 -> 150 - 5 = 145; the point
    // (-826.123, 575.112) turned by -5 degrees:
    // x = -826.123 cos 5 + 575.112 sin 5 = -772.855, y = 575.112 cos 5 + 826.123 sin 5 = 644.925;
    // then 20 C scales both by 1.0094548: (-780.162, 651.023).
    QTest::newRow("everything at once") << 20.0 << -5 << true << 30 << 11765 << 11815 << 343.21462
                                        << 1009.480 << 145 << QPointF(-780.162, 651.023);
}

void tst_Calibration::workedValues()
{
    QFETCH(double, temperature);
    QFETCH(int, offset);
    QFETCH(bool, reversed);
    QFETCH(int, angle);
    QFETCH(int, left);
    QFETCH(int, right);
    QFETCH(double, speed);
    QFETCH(double, leftMm);
    QFETCH(int, bearing);
    QFETCH(QPointF, mm);

    const Calibration calibration = calibrated(temperature, offset, reversed);
    if (!std::isnan(temperature))
        QVERIFY(near(Calibration::speedOfSound(temperature), speed, 1e-5));
    QVERIFY(near(calibration.mmPerCount, 0.085 * speed / 340, 1e-9));
    QCOMPARE(calibration.bearing(angle), bearing);
    const RecordingRow row = RecordingRow::measurement(0, angle, left, right, true, calibration);
    QVERIFY(row.plotted);
    QVERIFY2(near(row.position.x(), mm.x(), 0.002) && near(row.position.y(), mm.y(), 0.002),
             qPrintable(QStringLiteral("(%1, %2)").arg(row.position.x()).arg(row.position.y())));
    const QList<QByteArray> fields = RecordingWriter::formatRow(row, calibration).split(',');
    QVERIFY(near(fields.at(4).toDouble(), leftMm, 0.0015));
    // The angle sent to the board is the row's, never the bearing.
    QCOMPARE(fields.at(1).toInt(), angle);
}

// The metadata names the unit and the mounting, and the reader gets back from
// them and the raws the very positions written.
void tst_Calibration::recordingNamesItsUnit()
{
    const Calibration calibration = calibrated(21.5, 7, true);
    RecordingMetadata metadata{"/dev/ttyUSB0", "1.0", "2026-12-22T08:00:00+00:00"};
    metadata.calibration = calibration;
    QByteArray bytes = RecordingWriter::formatHeader(metadata);
    QVERIFY(bytes.contains("# temperature 21.5 C\n"));
    QVERIFY(bytes.contains("# servo offset 7 deg\n# servo reversed\n"));
    QList<RecordingRow> written;
    for (int angle = 0; angle <= 180; angle += 15) {
        written << RecordingRow::measurement(angle * 20, angle, 9000 + 37 * angle,
                                             9100 + 13 * angle, false, calibration);
        bytes += RecordingWriter::formatRow(written.last(), calibration);
    }
    RecordingReader reader;
    QVERIFY2(reader.parse(bytes), qPrintable(reader.errorString()));
    QCOMPARE(reader.metadata().calibration, calibration);
    for (qsizetype i = 0; i < written.size(); ++i) {
        const RecordingRow &read = reader.rows().at(i);
        const RecordingRow again = RecordingRow::measurement(
            0, read.angle, read.left, read.right, read.filter, reader.metadata().calibration);
        QVERIFY(near(read.position.x(), again.position.x(), 0.0005));
        QVERIFY(near(read.position.y(), again.position.y(), 0.0005));
    }
}

void tst_Calibration::damagedLines_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("taken");
    QTest::newRow("unit") << QByteArray("# unit 0.085 mm per count") << true;
    QTest::newRow("unit without a number") << QByteArray("# unit  mm per count") << false;
    // Key and suffix share the space between them: nothing lies between.
    QTest::newRow("unit overlapping its suffix") << QByteArray("# unit mm per count") << false;
    QTest::newRow("temperature overlapping its suffix") << QByteArray("# temperature C") << false;
    QTest::newRow("offset overlapping its suffix") << QByteArray("# servo offset deg") << false;
    QTest::newRow("offset") << QByteArray("# servo offset -3 deg") << true;
}

// A line of the right start and end but nothing between is no calibration,
// and reading it stays inside the line.
void tst_Calibration::damagedLines()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, taken);
    // Without a terminating NUL, as in the middle of a file: a sanitized
    // build sees any read past the line.
    const std::vector<char> bytes(line.begin(), line.end());
    Calibration calibration;
    QCOMPARE(calibration.readMetadataLine(QByteArrayView(bytes.data(), qsizetype(bytes.size()))),
             taken);
}

void tst_Calibration::olderRecordingKeepsItsNumbers()
{
    const QByteArray old = "# device /dev/ttyUSB0\n# firmware 1.0\n"
                           "# started 2026-12-22T08:00:00+00:00\n" +
                           QByteArray(RecordingHeader) +
                           "\n0,90,11765,11765,1000.025,1000.025,1,1,0.000,998.750,\n";
    RecordingReader reader;
    QVERIFY(reader.parse(old));
    QVERIFY(reader.metadata().calibration.isDefault());
    QCOMPARE(RecordingWriter::formatHeader(reader.metadata()), old.first(old.indexOf("0,90")));
    QCOMPARE(RecordingWriter::formatRow(reader.rows().first()), old.sliced(old.indexOf("0,90")));
}

void tst_Calibration::viewPlacesEchoes_data()
{
    QTest::addColumn<double>("temperature");
    QTest::addColumn<int>("offset");
    QTest::addColumn<bool>("reversed");
    QTest::addColumn<QPoint>("corner");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<int>("beamAngle");

    // Servo at 60, 11765/11815: m = -20, n = 236; the corner is (m - 2, 2 - n).
    QTest::newRow("none") << std::nan("") << 0 << false << QPoint(-22, -234) << 30 << -30;
    // 236 x 1.0094548 = 238.2, -20 x 1.0094548 = -20.2: (-22, -236).
    QTest::newRow("20 C") << 20.0 << 0 << false << QPoint(-22, -236) << 30 << -30;
    QTest::newRow("offset 15") << std::nan("") << 15 << false << QPoint(-22, -234) << 15 << -15;
    // Mirrored: m = 20, turned to 180 - 60 = 120.
    QTest::newRow("reversed") << std::nan("") << 0 << true << QPoint(18, -234) << -30 << 30;
}

void tst_Calibration::viewPlacesEchoes()
{
    QFETCH(double, temperature);
    QFETCH(int, offset);
    QFETCH(bool, reversed);
    QFETCH(QPoint, corner);
    QFETCH(int, rotation);
    QFETCH(int, beamAngle);

    rysowanie view;
    view.setCalibration(calibrated(temperature, offset, reversed));
    view.setAngle(60);
    view.setPoint(11765, 11815);
    QCOMPARE(view.storedPoints(), QList<QPoint>{corner});
    QCOMPARE(view.storedAngles(), QList<int>{rotation});
    QCOMPARE(view.currentBeamAngle(), beamAngle);
}

// The "Pomiar" menu's temperature goes into the recording, which a window
// without one draws as it was drawn live.
void tst_Calibration::windowRecordsAndReopens()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    BoardEmulator board;
    QVERIFY(board.start());
    MainWindowImpl live;
    live.setRecordingFolder(dir.path());
    QStringList answers{"abc", "20"};
    live.calibrationActions()->setTextDialog(
        [&answers](QWidget *, const QString &, const QString &, const QString &) {
            return std::optional<QString>(answers.takeFirst());
        });
    live.actionTemperatura->trigger();
    QVERIFY(rig::logLines(live).last().contains("\"abc\" nie jest liczba"));
    live.actionTemperatura->trigger();
    QVERIFY(rig::logLines(live).last().startsWith("Temperatura powietrza 20 C: dzwiek 343.2 m/s"));
    live.actionSerwoOdwrocone->trigger();
    rig::choose(live, board);
    QTRY_VERIFY(live.shotController()->isOpen());
    for (const int angle : {40, 130, 90}) {
        live.dial_kat->setValue(angle);
        live.pomiar_jeden->click();
    }
    QCOMPARE(live.widget->storedPoints().size(), 3);
    const QString file = live.recorder()->currentFile();
    live.recorder()->end();
    QFile recording(file);
    QVERIFY(recording.open(QIODevice::ReadOnly));
    const QByteArray bytes = recording.readAll();
    QVERIFY(bytes.contains("\n# temperature 20 C\n# unit 0.0858036"));
    QVERIFY(bytes.contains("\n# servo reversed\n"));
    // The label shows the last row's left_mm, not raw x 0.085.
    QList<QByteArray> rows = bytes.trimmed().split('\n');
    rows.removeIf([](const QByteArray &line) { return line.startsWith('#'); });
    const QList<QByteArray> last = rows.last().split(',');
    QCOMPARE(last.size(), RecordingColumns);
    const double leftMm = last.at(4).toDouble();
    QVERIFY(std::abs(leftMm - last.at(2).toInt() * 0.0858037) < 0.001);
    const QString expected = leftMm < 1000 ? QString::asprintf("Lewy: %3.1f cm", leftMm / 10)
                                           : QString::asprintf("Lewy: %1.2f m", leftMm / 1000);
    QCOMPARE(live.label_lewy->text(), expected);

    MainWindowImpl reopened;
    QVERIFY(reopened.openRecording(file));
    QCOMPARE(reopened.widget->storedPoints(), live.widget->storedPoints());
    QCOMPARE(reopened.widget->storedAngles(), live.widget->storedAngles());
    // Closed, the window's own calibration is back.
    reopened.actionWyczysc->trigger();
    QVERIFY(reopened.widget->calibration().isDefault());
}

void tst_Calibration::sonarscanOptions()
{
    QProcess scan;
    scan.start(QStringLiteral(SONARSCAN), {"--demo", "--shots", "2", "--temperature", "0",
                                           "--servo-offset", "-3", "--csv", "-", "--quiet"});
    QVERIFY(scan.waitForFinished(30000));
    QCOMPARE(scan.exitCode(), 0);
    const QList<QByteArray> lines = scan.readAllStandardOutput().split('\n');
    QVERIFY(lines.contains("# temperature 0 C"));
    QVERIFY(std::any_of(lines.cbegin(), lines.cend(), [](const QByteArray &line) {
        return line.startsWith("# unit 0.0828250") && line.endsWith(" mm per count");
    }));
    QVERIFY(lines.contains("# servo offset -3 deg"));
    const QList<QByteArray> row = lines.at(lines.indexOf(RecordingHeader) + 1).split(',');
    QCOMPARE(row.at(1), "90");
    QVERIFY(near(row.at(4).toDouble(), row.at(2).toInt() * 0.082825, 0.0006));

    // The JSON lines take the same unit.
    QProcess json;
    json.start(QStringLiteral(SONARSCAN),
               {"--demo", "--shots", "1", "--temperature", "0", "--json", "-", "--quiet"});
    QVERIFY(json.waitForFinished(30000));
    QCOMPARE(json.exitCode(), 0);
    const QList<QByteArray> objects = json.readAllStandardOutput().trimmed().split('\n');
    QCOMPARE(objects.size(), 2);
    QVERIFY(objects.first().contains("\"# temperature 0 C\""));
    const QJsonObject shot = QJsonDocument::fromJson(objects.last()).object();
    QVERIFY(
        near(shot.value("left_mm").toDouble(), shot.value("left_raw").toInt() * 0.082825, 0.0006));

    for (const QStringList &bad :
         {QStringList{"--demo", "--temperature", "80"},
          QStringList{"--demo", "--servo-offset", "x"},
          QStringList{"--from", "a.csv", "--png", "a.png", "--temperature", "20"}}) {
        QProcess refused;
        refused.start(QStringLiteral(SONARSCAN), bad);
        QVERIFY(refused.waitForFinished(30000));
        QCOMPARE(refused.exitCode(), 2);
    }
}

QTEST_MAIN(tst_Calibration)
#include "tst_calibration.moc"
