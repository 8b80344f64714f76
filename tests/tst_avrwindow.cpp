// SPDX-License-Identifier: MIT
// The window's "Seria" against the board firmware run in avrboard draws what
// it draws against the emulated board.
#include "boardemulator.h"
#include "boardprocess.h"
#include "mainwindowimpl.h"
#include "scene.h"

#include <QTemporaryDir>
#include <QTest>

class tst_AvrWindow : public QObject
{
    Q_OBJECT

private slots:
    void seriesDrawsAsAgainstEmulator_data();
    void seriesDrawsAsAgainstEmulator();
};

namespace {

// The points a 60-degree series leaves on the view of a fresh window.
QList<QPoint> seriesPoints(const QString &device)
{
    MainWindowImpl window;
    window.choosePort(device);
    window.ograniczenie_serwa->setChecked(true);
    window.obszar->setValue(60);
    window.pomiar_seria->click();
    if (!QTest::qWaitFor([&] { return window.pomiar_seria->isEnabled(); }, 60000))
        return {};
    return window.widget->storedPoints();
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
    if (!sceneText.isEmpty()) {
        scene = Scene();
        QString error;
        QVERIFY(scene.parse(sceneText, "scene", &error));
        const QString file = dir.filePath("scene.txt");
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(sceneText.toUtf8()) > 0);
        out.close();
        arguments << "--scene" << file;
    }

    BoardProcess avr(QStringLiteral(AVRBOARD));
    const QString device = avr.start(arguments);
    QVERIFY2(!device.isEmpty(), qPrintable(avr.output()));
    BoardEmulator emulator;
    emulator.setScene(scene);
    QVERIFY(emulator.start());

    const QList<QPoint> drawn = seriesPoints(device);
    const QList<QPoint> expected = seriesPoints(emulator.portName());
    QVERIFY(!expected.isEmpty());
    QCOMPARE(drawn, expected);
}

QTEST_MAIN(tst_AvrWindow)
#include "tst_avrwindow.moc"
