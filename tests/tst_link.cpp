// SPDX-License-Identifier: MIT
#include "linkrig.h"
#include "protocol.h"
#include "recorder.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <thread>

#ifdef __SANITIZE_ADDRESS__
// The sanitizer's own interface; its header does not come with every compiler.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

using Fault = BoardEmulator::Fault;
Q_DECLARE_METATYPE(BoardEmulator::FaultSpec)

class TestLink : public QObject
{
    Q_OBJECT

private slots:
    void handshake_data();
    void handshake();
    void resettingBoardIsGreeted();
    void promptEntryOpensNothing();
    void choosingCurrentEntryRunsNothing();
    void secondDeviceReplacesFirst();
    void connectReopensOpenPort();
    void closeWithNothingOpen();
    void dialWithoutPort();
    void servoReply();
    void framesByHand();
    void wrongStatusEndsExchange();
    void lateReplyIsNotTakenByNextExchange();
    void deviceLostWhileIdle();
    void hangUpIsTheLastWord_data();
    void hangUpIsTheLastWord();
    void idleFloodIsDropped();
};

static BoardEmulator::FaultSpec fault(Fault kind, int count = -1)
{
    BoardEmulator::FaultSpec spec;
    spec.kind = kind;
    spec.count = count;
    return spec;
}

void TestLink::handshake_data()
{
    QTest::addColumn<BoardEmulator::FaultSpec>("fault");
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("requests");
    QTest::addColumn<QStringList>("lastLines");

    const QString failed = QStringLiteral("Podlacz urzadzenie");
    const QStringList ok = {QStringLiteral("Inicjacja powiodla sie, wersja oprogramowania: %1")};
    const QStringList okAt10 = {ok.first().arg("1.0")};
    QTest::newRow("board answers")
        << fault(Fault::None) << 1 << 12 << 1 << QStringList{ok.first().arg("1.12")};
    QTest::newRow("unsigned version")
        << fault(Fault::None) << 200 << 7 << 1 << QStringList{ok.first().arg("200.7")};
    QTest::newRow("no board") << fault(Fault::Silent) << 1 << 0 << 1
                              << QStringList{failed, "Powod: plytka nie wyslala ani jednego bajtu"};
    QTest::newRow("retry storm")
        << fault(Fault::Retry) << 1 << 0 << 5
        << QStringList{failed, "Powod: plytka prosila o powtorzenie (ST_RETRY) przy kazdej z 5 "
                               "prob"};
    QTest::newRow("retry twice") << fault(Fault::Retry, 2) << 1 << 0 << 3 << okAt10;
    QTest::newRow("4 bad checksums")
        << fault(Fault::BadChecksum, 4) << 1 << 0 << 5
        << QStringList{failed, "Powod: poprawna odpowiedz dopiero na 5. zapytanie (liczy sie "
                               "najwyzej 4.)"};
    QTest::newRow("3 bad checksums") << fault(Fault::BadChecksum, 3) << 1 << 0 << 4 << okAt10;
    // Three bytes, a pause longer than one read attempt, then the other four.
    QTest::newRow("split reply") << fault(Fault::Split) << 1 << 0 << 1 << okAt10;
}

void TestLink::handshake()
{
    QFETCH(BoardEmulator::FaultSpec, fault);
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(int, requests);
    QFETCH(QStringList, lastLines);

    BoardEmulator board;
    QVERIFY2(board.start(), qPrintable(board.errorString()));
    board.setFirmwareVersion(major, minor);
    board.setFault(fault);
    MainWindowImpl window;
    // The single handshake, its requests counted; a board silent since the
    // open would be greeted again for a while.
    window.shotController()->setBootWait(0);
    rig::choose(window, board);

    QCOMPARE(rig::logLines(window),
             QStringList({board.portName(), " ", "Port otwarty"}) + lastLines);
    QCOMPARE(rig::status(window), QStringLiteral("Port otwarty"));
    QCOMPARE(board.requests(), QList<QByteArray>(requests, QByteArray::fromHex("550B0023")));
}

// A board that resets when its port opens answers the first greeting it hears.
void TestLink::resettingBoardIsGreeted()
{
    BoardEmulator board;
    board.setBootDelay(1500);
    QVERIFY(board.start());
    MainWindowImpl window;
    rig::choose(window, board);

    QCOMPARE(rig::logLines(window),
             QStringList({board.portName(), " ", "Port otwarty",
                          "Inicjacja powiodla sie, wersja oprogramowania: 1.0"}));
    QCOMPARE(board.requests(), QList<QByteArray>({protocol::request(CMD_INIT, 0)}));
}

void TestLink::promptEntryOpensNothing()
{
    MainWindowImpl window;
    window.ustawPort(QStringLiteral("Wybierz port"));

    QCOMPARE(rig::logLines(window),
             QStringList({"Wybierz port", " ", "Nie mozna otworzyc portu",
                          "Powod: /dev/Wybierz port: No such file or directory"}));
    QCOMPARE(rig::status(window), QStringLiteral("Nie mozna otworzyc portu"));
    const QStringList places = {QDir::currentPath(), "/dev", "/var/lock", "/run/lock",
                                QDir::tempPath()};
    for (const QString &place : places) {
        const QStringList found = QDir(place).entryList({"*Wybierz*"}, QDir::AllEntries);
        QVERIFY2(found.isEmpty(), qPrintable(place + ": " + found.join(", ")));
    }
}

void TestLink::choosingCurrentEntryRunsNothing()
{
    BoardEmulator board;
    QVERIFY(board.start());
    MainWindowImpl window;
    rig::choose(window, board);
    const QStringList before = rig::logLines(window);

    window.nrportu->setCurrentIndex(window.nrportu->findText(board.portName()));

    QCOMPARE(rig::logLines(window), before);
    QCOMPARE(board.requests().size(), 1);
}

void TestLink::secondDeviceReplacesFirst()
{
    BoardEmulator first, second;
    QVERIFY(first.start());
    QVERIFY(second.start());
    MainWindowImpl window;
    rig::choose(window, first);
    rig::choose(window, second);
    window.dial_kat->setValue(30);

    QVERIFY(!rig::logLines(window).contains("Port zamkniety"));
    QCOMPARE(first.requests().size(), 1);
    QCOMPARE(second.requests(),
             QList<QByteArray>({protocol::request(CMD_INIT, 0), protocol::request(CMD_SERVO, 30)}));
}

// "Polacz" on the port already open closes it and opens it again: a new
// connection, its board greeted afresh until it has booted, its shots in a
// new recording.
void TestLink::connectReopensOpenPort()
{
    BoardEmulator board;
    // Deaf for a while after every open, as a board that resets.
    board.setBootDelay(300);
    QVERIFY(board.start());
    QTemporaryDir dir;
    MainWindowImpl window;
    window.setRecordingFolder(dir.filePath(QStringLiteral("rec")));
    QString error;
    const QString trace = dir.filePath(QStringLiteral("trace"));
    QVERIFY2(window.shotController()->traceTo(trace, &error), qPrintable(error));
    rig::choose(window, board);
    window.pomiar_jeden->click();
    const QString firstRecording = window.recorder()->currentFile();
    const QStringList before = rig::logLines(window);
    board.clearRequests();

    window.actionConnect->trigger();
    QCOMPARE(rig::logLines(window).mid(before.size()),
             QStringList({"Port otwarty", "Inicjacja powiodla sie, wersja oprogramowania: 1.0"}));
    QCOMPARE(board.requests(), QList<QByteArray>{protocol::request(CMD_INIT, 0)});
    QFile traced(trace);
    QVERIFY(traced.open(QIODevice::ReadOnly));
    QCOMPARE(traced.readAll().count(" == " + board.portName().toUtf8()), 2);
    window.pomiar_jeden->click();
    QVERIFY(window.recorder()->currentFile() != firstRecording);
}

void TestLink::closeWithNothingOpen()
{
    MainWindowImpl window;
    window.actionDisconnect->trigger();
    QCOMPARE(rig::logLines(window), QStringList("Port zamkniety"));
    QCOMPARE(rig::status(window), QStringLiteral("Port zamkniety"));
}

void TestLink::dialWithoutPort()
{
    MainWindowImpl window;
    QSignalSpy moved(&window, &MainWindowImpl::rysuj_sonar);
    window.dial_kat->setValue(10);
    window.dial_kat->setValue(11);
    window.dial_kat->setValue(180);

    QCOMPARE(rig::logLines(window), QStringList(3, "nie wyslano danych"));
    QCOMPARE(moved.count(), 0);
    QCOMPARE(window.lastRequest(), protocol::request(CMD_SERVO, 180));
}

void TestLink::servoReply()
{
    BoardEmulator board;
    QVERIFY(board.start());
    MainWindowImpl window;
    rig::choose(window, board);
    QSignalSpy moved(&window, &MainWindowImpl::rysuj_sonar);

    window.dial_kat->setValue(45);
    window.dial_kat->setValue(90);

    QCOMPARE(moved.count(), 2);
    QCOMPARE(moved.at(0).at(0).toInt(), 45);
    QCOMPARE(moved.at(1).at(0).toInt(), 90);
    QCOMPARE(window.lastRequest(), QByteArray::fromHex("550A5A42"));
    QCOMPARE(board.requests().last(), QByteArray::fromHex("550A5A42"));
    QCOMPARE(board.servoAngle(), 90);
}

// The spoken frames' own functions run on the window's one line to the board:
// what they send is what the board hears and what the window's exchanges
// send, and the reply they read is not left for the next exchange.
void TestLink::framesByHand()
{
    BoardEmulator board;
    QVERIFY(board.start());
    MainWindowImpl window;
    rig::choose(window, board);

    window.wyslij(CMD_SERVO, 45);
    QCOMPARE(window.lastRequest(), QByteArray::fromHex("550A2D39"));
    QVERIFY(board.waitForReplies(2, 3000));
    QCOMPARE(board.requests().last(), QByteArray::fromHex("550A2D39"));
    QCOMPARE(board.servoAngle(), 45);
    const QByteArray reply = window.odbierz();
    QCOMPARE(reply, protocol::reply(ST_SERVO_OK));
    QVERIFY(window.spr_sume(reply));
    QByteArray damaged = reply;
    damaged[3] = char(damaged.at(3) ^ 0x01);
    QVERIFY(!window.spr_sume(damaged));
    QVERIFY(window.spr_sume(QByteArray()));
    QVERIFY(window.spr_sume(QByteArray(1, char(FRAME_START))));

    QSignalSpy moved(&window, &MainWindowImpl::rysuj_sonar);
    window.dial_kat->setValue(100);
    QCOMPARE(moved.count(), 1);
    QCOMPARE(board.requests().size(), 3);
}

void TestLink::wrongStatusEndsExchange()
{
    BoardEmulator board;
    QVERIFY(board.start());
    MainWindowImpl window;
    rig::choose(window, board);
    const QStringList before = rig::logLines(window);
    board.clearRequests();

    // A well-formed reply with the handshake's status instead of the servo's.
    BoardEmulator::FaultSpec wrongStatus = fault(Fault::Fixed, 1);
    wrongStatus.frame = protocol::reply(ST_INIT_OK);
    board.setFault(wrongStatus);
    QSignalSpy moved(&window, &MainWindowImpl::rysuj_sonar);
    window.dial_kat->setValue(45);

    QCOMPARE(moved.count(), 0);
    QCOMPARE(board.requests().size(), 1);
    QCOMPARE(rig::logLines(window), before);
}

void TestLink::lateReplyIsNotTakenByNextExchange()
{
    BoardEmulator board;
    QVERIFY(board.start());
    board.setFault(fault(Fault::Late, 1));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString traced = dir.filePath(QStringLiteral("trace.txt"));
    MainWindowImpl window;
    QString error;
    QVERIFY2(window.shotController()->traceTo(traced, &error), qPrintable(error));
    // Greeted again, the board would be taken by the late reply.
    window.shotController()->setBootWait(0);
    rig::choose(window, board);
    QCOMPARE(rig::logLines(window).mid(3),
             QStringList({"Podlacz urzadzenie", "Powod: plytka nie wyslala ani jednego bajtu"}));

    // The handshake's reply reaches the line after the window gave up on it.
    QVERIFY(board.waitForReplies(1, 3000));
    // Read and dropped by the window, between exchanges.
    const auto trace = [&traced] {
        QFile file(traced);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    QTRY_VERIFY(trace().contains("po czasie, do CMD_INIT"));
    QSignalSpy moved(&window, &MainWindowImpl::rysuj_sonar);
    window.dial_kat->setValue(100);

    QCOMPARE(moved.count(), 1);
    QCOMPARE(moved.at(0).at(0).toInt(), 100);
    QCOMPARE(board.requests().size(), 2);
}

void TestLink::deviceLostWhileIdle()
{
    BoardEmulator board;
    QVERIFY(board.start());
    MainWindowImpl window;
    rig::choose(window, board);
    board.vanish();

    QTRY_COMPARE(rig::status(window), QStringLiteral("Urzadzenie odlaczone"));
    QCOMPARE(rig::logLines(window).last(), QStringLiteral("Urzadzenie odlaczone"));
    // Closed, so the dial no longer reaches for the line.
    window.dial_kat->setValue(10);
    QCOMPARE(rig::logLines(window).last(), QStringLiteral("nie wyslano danych"));
}

void TestLink::hangUpIsTheLastWord_data()
{
    QTest::addColumn<int>("command"); // unanswered while the device goes; 0: none, it idles
    QTest::newRow("idle") << 0;
    QTest::newRow("during the servo move of Jeden") << int(CMD_SERVO);
    QTest::newRow("during the measurement of Jeden") << int(CMD_MEASURE);
}

void TestLink::hangUpIsTheLastWord()
{
    QFETCH(int, command);
    // A hang-up is an ordinary event, not a fault of the program's.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    BoardEmulator board;
    QVERIFY(board.start());
    MainWindowImpl window;
    rig::choose(window, board);
    board.clearRequests();

    if (command == 0) {
        board.vanish();
        QTRY_COMPARE(rig::status(window), QStringLiteral("Urzadzenie odlaczone"));
    } else {
        BoardEmulator::FaultSpec silent = fault(Fault::Silent);
        silent.command = command;
        board.setFault(silent);
        const int request = command == CMD_SERVO ? 1 : 2;
        std::thread unplug([&] {
            board.waitForRequests(request, 5000);
            board.vanish();
        });
        window.pomiar_jeden->click();
        unplug.join();
        QCOMPARE(board.requests().size(), request);
    }

    QCOMPARE(rig::status(window), QStringLiteral("Urzadzenie odlaczone"));
    QCOMPARE(rig::logLines(window).last(), QStringLiteral("Urzadzenie odlaczone"));
    QCOMPARE(window.label_prawy->text(), QStringLiteral("Prawy"));
    QCOMPARE(window.label_lewy->text(), QStringLiteral("Lewy"));
    // Nothing left to say once the events are in: the port closed, no shot
    // or series left to report.
    QCoreApplication::sendPostedEvents();
    QVERIFY(!window.shotController()->isOpen());
    QVERIFY(!window.shotController()->isSeriesRunning());
    QCOMPARE(rig::status(window), QStringLiteral("Urzadzenie odlaczone"));
}

// Memory this process holds, in kB: resident memory, or under AddressSanitizer,
// which holds freed blocks back from reuse, its live heap.
static qint64 memoryKb()
{
#ifdef __SANITIZE_ADDRESS__
    return qint64(__sanitizer_get_current_allocated_bytes() / 1024);
#else
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
#endif
}

void TestLink::idleFloodIsDropped()
{
    BoardEmulator board;
    QVERIFY(board.start());
    board.setRangeModel([](int) { return std::make_pair(1000, 1200); });
    MainWindowImpl window;
    rig::choose(window, board);
    const qint64 before = memoryKb();
    QVERIFY(before > 0);

    // 50 MB nobody asked for while the window idles in its event loop.
    std::atomic<bool> flooded = false;
    std::thread flood([&] {
        const QByteArray chunk(64 * 1024, 'x');
        for (int i = 0; i < 800; ++i)
            board.inject(chunk);
        flooded = true;
    });
    // A running event loop, not qWaitFor's naps, so the port is served at full speed.
    QEventLoop loop;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &loop, [&] {
        if (flooded)
            loop.quit();
    });
    poll.start(10);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    const bool finished = flooded;
    if (!finished)
        board.vanish(); // unblocks the flood so that it can be joined
    flood.join();
    QVERIFY(finished);
    // What of the flood is still in the line is a terminal's buffer at most,
    // far below the bound, and the request below drops it first.
    const qint64 after = memoryKb();
    qInfo("memory: %lld kB before the flood, %lld kB after", before, after);
    QVERIFY2(after - before < 4096, qPrintable(QString::number(after - before) + " kB more"));

    window.pomiar_jeden->click();
    QCOMPARE(window.label_prawy->text(), QStringLiteral("Prawy: 10.2 cm"));
    QCOMPARE(window.label_lewy->text(), QStringLiteral("Lewy: 8.5 cm"));
}

QTEST_MAIN(TestLink)
#include "tst_link.moc"
