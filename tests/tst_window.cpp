#include "linkrig.h"

#include <QSerialPort>

class TestWindow : public QObject
{
    Q_OBJECT

private slots:
    void startIsQuiet();
    void initialSize();
    void dialMovesServoOncePerChange();
};

void TestWindow::startIsQuiet()
{
    MainWindowImpl window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(window.textEdit->toPlainText(), QString());
    QCOMPARE(rig::status(window), QString());
    const QSerialPort *port = window.findChild<QSerialPort *>();
    QVERIFY(port);
    QVERIFY(!port->isOpen());
    QCOMPARE(window.lastRequest(), QByteArray());
}

void TestWindow::initialSize()
{
    MainWindowImpl window;
    QCOMPARE(window.size(), QSize(1100, 705).expandedTo(window.minimumSizeHint()));
}

void TestWindow::dialMovesServoOncePerChange()
{
    MainWindowImpl window;
    // With no port open every servo request ends in one "nie wyslano danych".
    window.dial_kat->setValue(120);
    QCOMPARE(window.lcd_kat->intValue(), 120);
    QCOMPARE(rig::logLines(window), QStringList("nie wyslano danych"));

    window.dial_kat->setValue(120);
    QCOMPARE(rig::logLines(window).size(), 1);
}

QTEST_MAIN(TestWindow)
#include "tst_window.moc"
