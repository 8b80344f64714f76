// SPDX-License-Identifier: MIT
#include "linkrig.h"

#include <QSerialPort>
#include <QSerialPortInfo>
#include <QSet>

// Drives the main window through its widgets and actions and checks what shows in the log, the
// status and the port list. Each test builds its own window, so no state passes between them and
// their order does not matter. Only the reconnect test has a board to talk to, an emulator; the
// others run with the port closed.
class TestWindow : public QObject
{
    Q_OBJECT

private slots:
    void startIsQuiet();
    void initialSize();
    void dialMovesServoOncePerChange();
    void toolBarAndPortList();
    void reconnectWithPolacz();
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
    // expandedTo() takes the larger value per dimension: a minimum hint of 1200 x 600 would make
    // 1200 x 705 the expected size.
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

    // Setting the value it already has makes the dial emit no valueChanged(), so no second request
    // adds a line.
    window.dial_kat->setValue(120);
    QCOMPARE(rig::logLines(window).size(), 1);
}

void TestWindow::toolBarAndPortList()
{
    MainWindowImpl window;
    QStringList actions;
    for (QAction *action : window.toolBar->actions())
        actions << action->text();
    QCOMPARE(actions, QStringList({"Polacz", "Odlacz", "Stop", "Wyczysc", "Zapisz"}));

    QStringList ports;
    for (int i = 0; i < window.nrportu->count(); ++i)
        ports << window.nrportu->itemText(i);
    const QStringList fixed = {"Wybierz port", "/dev/ttyS0",   "/dev/ttyS1",
                               "/dev/ttyS2",   "/dev/ttyUSB0", "/dev/ttyUSB1"};
    QCOMPARE(ports.mid(0, 6), fixed);
    // A set drops duplicates, so equal sizes mean that a detected port such as /dev/ttyUSB0 is not
    // listed again after its fixed entry.
    QCOMPARE(QSet<QString>(ports.begin(), ports.end()).size(), ports.size());
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        QVERIFY(ports.contains(info.systemLocation()));
    QCOMPARE(window.nrportu->currentIndex(), 0);
}

void TestWindow::reconnectWithPolacz()
{
    // Declared before the window, the board is destroyed after it and outlives the window's port.
    BoardEmulator board;
    QVERIFY(board.start());
    MainWindowImpl window;
    // Before any choice the port already has the board's line settings.
    QCOMPARE(window.findChild<QSerialPort *>()->baudRate(), 57600);

    rig::choose(window, board);
    window.actionDisconnect->trigger();
    // Forgets what choosing the port sent, so that the last check sees the reconnect's requests
    // alone.
    board.clearRequests();
    window.actionConnect->trigger();

    // The log still holds the lines from the first connection; mid(4) skips those four.
    QCOMPARE(rig::logLines(window).mid(4),
             QStringList({"Port zamkniety", "Port otwarty",
                          "Inicjacja powiodla sie, wersja oprogramowania: 1.0"}));
    QCOMPARE(board.requests(), QList<QByteArray>({QByteArray::fromHex("550B0023")}));
}

QTEST_MAIN(TestWindow)
#include "tst_window.moc"
