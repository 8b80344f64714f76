// SPDX-License-Identifier: MIT
// The window's "Seria" against the board firmware run in avrboard draws what
// it draws against the emulated board.
#include "boardemulator.h"
#include "boardprocess.h"
#include "mainwindowimpl.h"
#include "recorder.h"
#include "recordingreader.h"
#include "scene.h"

#include <QTemporaryDir>
#include <QTest>

// Runs the main window against a board process started with BoardProcess, whose start() gives the
// device name that the window then opens as its port. One test runs the same series through
// runSeries() twice, first on that process and then on a BoardEmulator given the same scene, and
// compares the stored points in order. The other two start the process with a reset or a brown-out
// and judge the window by its log, its points and its recordings. Each test builds its own board
// and window, so they share no state.
class tst_AvrWindow : public QObject
{
    Q_OBJECT

private slots:
    void seriesDrawsAsAgainstEmulator_data();
    void seriesDrawsAsAgainstEmulator();
    void connectsToBoardThatResets();
    void restartFoundMidSeries();
};

namespace {

struct Series
{
    QList<QPoint> points;
    QString log;
};

// The points a 60-degree series leaves on the view of a fresh window, and its log.
Series runSeries(const QString &device)
{
    MainWindowImpl window;
    window.recorder()->setEnabled(false);
    window.choosePort(device);
    window.ograniczenie_serwa->setChecked(true);
    window.obszar->setValue(60);
    window.pomiar_seria->click();
    // The button is enabled again when the series ends. A series still running after 60 s comes
    // back as no points and an empty log.
    if (!QTest::qWaitFor([&] { return window.pomiar_seria->isEnabled(); }, 60000))
        return {};
    return {window.widget->storedPoints(), window.textEdit->toPlainText()};
}

QString describe(const QList<QPoint> &points, qsizetype at)
{
    return at < points.size()
               ? QStringLiteral("(%1, %2)").arg(points.at(at).x()).arg(points.at(at).y())
               : QStringLiteral("none");
}

} // namespace

void tst_AvrWindow::seriesDrawsAsAgainstEmulator_data()
{
    QTest::addColumn<QString>("sceneText");
    QTest::newRow("demo room") << QString();
    QTest::newRow("sparse scene") << "post 300 900 60\nwall -800 600 -500 900\n";
}

void tst_AvrWindow::seriesDrawsAsAgainstEmulator()
{
    QFETCH(QString, sceneText);
    Scene scene = Scene::defaultRoom();
    QStringList arguments{"--fast"};
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Without scene text the process gets no --scene and uses its own default, which then has to
    // match Scene::defaultRoom().
    if (!sceneText.isEmpty()) {
        scene = Scene();
        QString error;
        QVERIFY(scene.parse(sceneText, "scene", &error));
        const QString file = dir.filePath("scene.txt");
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(sceneText.toUtf8()) > 0);
        // Closed before the process starts, since buffered text might not be in the file yet.
        out.close();
        arguments << "--scene" << file;
    }

    BoardProcess avr(QStringLiteral(AVRBOARD));
    const QString device = avr.start(arguments);
    QVERIFY2(!device.isEmpty(), qPrintable(avr.output()));
    BoardEmulator emulator;
    emulator.setScene(scene);
    QVERIFY(emulator.start());

    const Series drawn = runSeries(device);
    const Series expected = runSeries(emulator.portName());
    // Two series that both timed out would be equal, so an empty reference fails here.
    QVERIFY(!expected.points.isEmpty());
    // Ends at the first difference, or at the shorter list's length: with 3 points against 5 and
    // the first three equal, it is 3 and describe() gives "none" for the drawn side.
    qsizetype at = 0;
    while (at < drawn.points.size() && at < expected.points.size() &&
           drawn.points.at(at) == expected.points.at(at))
        ++at;
    QVERIFY2(
        drawn.points == expected.points,
        qPrintable(QStringLiteral("%1 points against %2; point %3 is %4 against %5\n"
                                  "log against avrboard:\n%6")
                       .arg(drawn.points.size())
                       .arg(expected.points.size())
                       .arg(at)
                       .arg(describe(drawn.points, at), describe(expected.points, at), drawn.log)));
}

// Choosing a board that resets on open, as an Uno does, greets it until its
// boot is over: the first choice connects, and "Jeden" plots its echo.
void tst_AvrWindow::connectsToBoardThatResets()
{
    BoardProcess avr(QStringLiteral(AVRBOARD));
    const QString device = avr.start({"--reset-on-open"});
    QVERIFY2(!device.isEmpty(), qPrintable(avr.output()));
    MainWindowImpl window;
    window.recorder()->setEnabled(false);
    window.choosePort(device);
    // Read with no wait in between, so the greeting has to be over when choosePort() returns.
    const QString log = window.textEdit->toPlainText();
    QVERIFY2(log.contains("Inicjacja powiodla sie, wersja oprogramowania: 1.0"), qPrintable(log));
    QVERIFY2(!log.contains("Podlacz urzadzenie"), qPrintable(log));
    window.pomiar_jeden->click();
    QTRY_COMPARE(window.widget->storedPoints().size(), 1);
}

// A brown-out in a series, found by the handshake of a "Polacz" meanwhile:
// the log says so once, after the version, and the recording after it notes
// the rest of the series as shots after a restart.
void tst_AvrWindow::restartFoundMidSeries()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    BoardProcess avr(QStringLiteral(AVRBOARD));
    const QString device = avr.start({"--fast", "--brown-out-at", "6"});
    QVERIFY2(!device.isEmpty(), qPrintable(avr.output()));
    MainWindowImpl window;
    window.recorder()->setFolder(dir.path());
    window.recorder()->setEnabled(true);
    window.choosePort(device);
    const QString restart =
        QStringLiteral("Plytka uruchomila sie ponownie: spadek napiecia zasilania (brown-out)");
    const auto restartLines = [&] { return window.textEdit->toPlainText().count(restart); };
    QCOMPARE(restartLines(), 0);
    window.ograniczenie_serwa->setChecked(true);
    window.obszar->setValue(40);
    window.pomiar_seria->click();
    // The handshake below must come after the brown-out but before the series ends; any earlier it
    // would find no restart to report.
    QTRY_VERIFY_WITH_TIMEOUT(window.progressBar->value() >= 12, 30000);
    // Taken before openPort(), because the rows after the restart are expected in another file.
    const QString before = window.recorder()->currentFile();
    window.openPort();
    QTRY_COMPARE(restartLines(), 1);
    const QStringList lines = window.textEdit->toPlainText().split('\n');
    const qsizetype at = lines.indexOf(restart);
    QVERIFY(lines.at(at - 1).startsWith("Inicjacja powiodla sie, wersja oprogramowania: 1.0"));
    QTRY_VERIFY_WITH_TIMEOUT(window.pomiar_seria->isEnabled(), 60000);
    const QString after = window.recorder()->lastFile();
    // A further handshake with no new restart must end the log at the version line and leave the
    // count at 1.
    window.openPort();
    QTRY_VERIFY(window.textEdit->toPlainText().endsWith("Inicjacja powiodla sie, wersja "
                                                        "oprogramowania: 1.0"));
    QCOMPARE(restartLines(), 1);

    for (const auto &[file, noted] : {std::pair(before, false), std::pair(after, true)}) {
        RecordingReader reader;
        QVERIFY2(reader.read(file), qPrintable(reader.errorMessage(file)));
        // With no rows the loop below would check nothing and pass.
        QVERIFY(!reader.rows().isEmpty());
        // A note can hold several parts joined by "; ", so one part must match exactly. No row of
        // the first file may have it, and every row of the second must.
        for (const RecordingRow &row : reader.rows())
            QVERIFY2(row.note.split("; ").contains("after restart") == noted,
                     qPrintable(QStringLiteral("%1: %2").arg(file, row.note)));
    }
}

QTEST_MAIN(tst_AvrWindow)
#include "tst_avrwindow.moc"
