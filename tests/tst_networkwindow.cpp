// SPDX-License-Identifier: MIT
// The window and a board on the network: "Polacz z adresem...", the addresses
// it remembers, a far end that goes away mid-series, and an address that
// never answers while the window keeps painting.

#include "boardprocess.h"
#include "linkrig.h"
#include "mainwindowimpl.h"
#include "recorder.h"
#include "ser2netprocess.h"
#include "windowsettings.h"

#include <QElapsedTimer>
#include <QSettings>
#include <QTcpServer>
#include <QtTest>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Answers "Polacz z adresem..." with the address given, noting what it offered.
void answerWith(MainWindowImpl &window, const QString &address, QStringList *offered = nullptr)
{
    window.addressActions()->setDialog(
        [address, offered](QWidget *, const QString &, const QString &, const QStringList &items) {
            if (offered)
                *offered = items;
            return address;
        });
    window.actionPolaczAdres->trigger();
}

// A loopback port whose listener never accepts and whose queue is full, so
// that a new connection's handshake is never answered.
class DeafPort
{
public:
    DeafPort()
    {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(listener, 0);
        socklen_t length = sizeof address;
        ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length);
        port = ntohs(address.sin_port);
        // The queue of a backlog of 0 holds one; the rest wait unanswered.
        for (QTcpSocket &filler : fillers) {
            filler.connectToHost(QHostAddress::LocalHost, port);
            filler.waitForConnected(200);
        }
    }
    ~DeafPort() { ::close(listener); }

    quint16 port = 0;

private:
    int listener = -1;
    QTcpSocket fillers[3];
};

} // namespace

class TestNetworkWindow : public QObject
{
    Q_OBJECT

private slots:
    void sweepUntilFarEndGoes_data();
    void sweepUntilFarEndGoes();
    void malformedAddress();
    void addressesRemembered();
    void paintsWhileConnecting();
};

void TestNetworkWindow::sweepUntilFarEndGoes_data()
{
    QTest::addColumn<bool>("rfc2217");
    QTest::newRow("raw") << false;
    QTest::newRow("rfc2217") << true;
}

// Chosen by address, named in the title and the recording; a far end that
// closes mid-series is a device unplugged: the series stops, the readings
// grey, every shot taken is kept.
void TestNetworkWindow::sweepUntilFarEndGoes()
{
    QFETCH(bool, rfc2217);
    BoardProcess board(QStringLiteral(SONARBOARD));
    const QString device = board.start({});
    QVERIFY(!device.isEmpty());
    Ser2netProcess ser2net;
    const QString address =
        ser2net.start(device, rfc2217 ? Ser2netProcess::Mode::Rfc2217 : Ser2netProcess::Mode::Raw);
    QVERIFY(!address.isEmpty());

    QTemporaryDir recordings;
    QVERIFY(recordings.isValid());
    MainWindowImpl window;
    window.setRecordingFolder(recordings.path());
    answerWith(window, address);
    QTRY_VERIFY(rig::logLines(window).join('\n').contains("Inicjacja powiodla sie"));
    QCOMPARE(window.nrportu->currentText(), address);
    QVERIFY2(window.windowTitle().contains(address), qPrintable(window.windowTitle()));

    QSignalSpy shots(window.shotController(), &ShotController::shotTaken);
    window.pomiar_seria->click();
    QTRY_VERIFY(shots.count() >= 10);
    ser2net.stop();
    QTRY_VERIFY_WITH_TIMEOUT(rig::logLines(window).contains("Urzadzenie odlaczone"), 10000);
    QTRY_VERIFY(window.pomiar_seria->isEnabled());
    QVERIFY(!window.shotController()->isOpen());
    const QString file = window.recorder()->lastFile();
    window.recorder()->end();
    QFile recording(file);
    QVERIFY(recording.open(QIODevice::ReadOnly));
    const QByteArray text = recording.readAll();
    QVERIFY2(text.startsWith("# device " + address.toUtf8() + '\n'), text.left(60).constData());
    // The metadata, the header and every shot taken.
    QCOMPARE(text.count('\n') - text.count("\n#") - 2, shots.count());
}

void TestNetworkWindow::malformedAddress()
{
    MainWindowImpl window;
    const QString before = window.nrportu->currentText();
    answerWith(window, QStringLiteral("tcp://pi"));
    QVERIFY2(rig::logLines(window).last().startsWith("Powod: tcp://pi: "),
             qPrintable(rig::logLines(window).last()));
    QCOMPARE(rig::status(window), QStringLiteral("Nie mozna otworzyc portu"));
    QCOMPARE(window.nrportu->currentText(), before);
    QVERIFY(window.addressActions()->recent().isEmpty());
}

// The last used first, offered the next time, and kept with the settings.
void TestNetworkWindow::addressesRemembered()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QSettings stored(folder.filePath("sonarpanel.conf"), QSettings::IniFormat);
    {
        MainWindowImpl window;
        window.addressActions()->setDialog([](QWidget *, const QString &, const QString &,
                                              const QStringList &) { return QString(); });
        for (const char *address :
             {"tcp://127.0.0.1:1", "rfc2217://[::1]:2", "tcp://127.0.0.1:1"})
            window.addressActions()->connectTo(address);
        WindowSettings(&stored).save(&window);
    }
    MainWindowImpl window;
    WindowSettings(&stored).restore(&window);
    QStringList offered;
    window.addressActions()->setDialog(
        [&offered](QWidget *, const QString &, const QString &, const QStringList &items) {
            offered = items;
            return QString();
        });
    window.actionPolaczAdres->trigger();
    QCOMPARE(offered, QStringList({"tcp://127.0.0.1:1", "rfc2217://[::1]:2"}));
}

// An address whose handshake is never answered: reported within the bound,
// the window painting all along.
void TestNetworkWindow::paintsWhileConnecting()
{
    DeafPort deaf;
    MainWindowImpl window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(50);
    QElapsedTimer took;
    took.start();
    answerWith(window, QStringLiteral("tcp://127.0.0.1:%1").arg(deaf.port));
    QVERIFY2(took.elapsed() < 6000, qPrintable(QString::number(took.elapsed())));
    QVERIFY2(took.elapsed() >= 4000, qPrintable(window.textEdit->toPlainText()));
    QVERIFY2(ticks >= 40, qPrintable(QString::number(ticks)));
    QVERIFY2(rig::logLines(window).join('\n').contains("brak polaczenia w ciagu 5000 ms"),
             qPrintable(window.textEdit->toPlainText()));
}

QTEST_MAIN(TestNetworkWindow)
#include "tst_networkwindow.moc"
