// SPDX-License-Identifier: MIT
#include "linkrig.h"
#include "protocol.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>

using Fault = BoardEmulator::Fault;
Q_DECLARE_METATYPE(BoardEmulator::FaultSpec)

namespace {

// What happens to the line once a short series is under way.
enum class Event { None, Junk, Vanish, Disconnect };

constexpr int EchoLeft = 4000;
constexpr int EchoRight = 4100;
constexpr int Shots = 12;

BoardEmulator::FaultSpec fault(Fault kind, int command = 0)
{
    BoardEmulator::FaultSpec spec;
    spec.kind = kind;
    spec.command = command;
    spec.pauseMs = 35; // longer than one read attempt
    return spec;
}

int measureRequests(const BoardEmulator &board)
{
    int count = 0;
    for (const QByteArray &request : board.requests())
        count += quint8(request.at(1)) == CMD_MEASURE;
    return count;
}

QList<QWidget *> sweepControls(MainWindowImpl &window)
{
    return {window.dial_kat, window.pomiar_jeden, window.pomiar_seria, window.ograniczenie_serwa,
            window.obszar};
}

} // namespace

Q_DECLARE_METATYPE(Event)

// A short sweep against a misbehaving line: the window must survive, plot no
// echo the board did not report, say what happened, and end up idle (or
// locked, after "Odlacz" mid-series).
class TestFaults : public QObject
{
    Q_OBJECT

private slots:
    void matrix_data();
    void matrix();
};

void TestFaults::matrix_data()
{
    QTest::addColumn<BoardEmulator::FaultSpec>("fault");
    QTest::addColumn<Event>("event");
    QTest::addColumn<bool>("openable");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("plots");
    QTest::addColumn<bool>("locked");

    const QString noReply = QStringLiteral("Brak odpowiedzi na pomiar");
    const QStringList greeted = {"Port otwarty",
                                 "Inicjacja powiodla sie, wersja oprogramowania: 1.0"};
    const QStringList ignored = {"Port otwarty", "Podlacz urzadzenie"};

    QTest::newRow("silent board") << fault(Fault::Silent) << Event::None << true << ignored
                                  << noReply << false << false;
    // No servo move is ever acknowledged in these three: the echoes' angles are
    // unknown, so they are shown and recorded but never plotted.
    QTest::newRow("garbage before servo replies") << fault(Fault::Garbage, CMD_SERVO) << Event::None
                                                  << true << greeted << QString() << false << false;
    QTest::newRow("split replies")
        << fault(Fault::Split) << Event::None << true << greeted << QString() << true << false;
    QTest::newRow("late handshake reply") << fault(Fault::Late, CMD_INIT) << Event::None << true
                                          << ignored << QString() << true << false;
    QTest::newRow("retry storm on servo moves") << fault(Fault::Retry, CMD_SERVO) << Event::None
                                                << true << greeted << QString() << false << false;
    QTest::newRow("bad checksums") << fault(Fault::BadChecksum) << Event::None << true << ignored
                                   << QString() << false << false;
    QTest::newRow("10 kB of junk")
        << fault(Fault::None) << Event::Junk << true << greeted << QString() << true << false;
    QTest::newRow("device vanishes") << fault(Fault::None) << Event::Vanish << true
                                     << (greeted + QStringList("Urzadzenie odlaczone"))
                                     << "Urzadzenie odlaczone" << true << false;
    QTest::newRow("Odlacz mid-series")
        << fault(Fault::None) << Event::Disconnect << true
        << (greeted + QStringList("Port zamkniety")) << "Port zamkniety" << true << true;
    // "Seria" then finds no port open, and says so.
    QTest::newRow("port cannot be opened")
        << fault(Fault::None) << Event::None << false
        << QStringList({"Nie mozna otworzyc portu", "Powod: @: No such file or directory"})
        << "Najpierw wybierz port" << false << false;
}

void TestFaults::matrix()
{
    QFETCH(BoardEmulator::FaultSpec, fault);
    QFETCH(Event, event);
    QFETCH(bool, openable);
    QFETCH(QStringList, messages);
    QFETCH(QString, status);
    QFETCH(bool, plots);
    QFETCH(bool, locked);

    BoardEmulator board;
    QVERIFY(board.start());
    board.setRangeModel([](int) { return std::make_pair(EchoLeft, EchoRight); });
    board.setFault(fault);
    MainWindowImpl window;
    // A late handshake reply is given up on by the single handshake; greeted
    // again, as a board silent since the open is, it would be taken.
    if (fault.kind == Fault::Late)
        window.shotController()->setBootWait(0);
    QSignalSpy points(&window, &MainWindowImpl::rysuj_punkt);
    window.obszar->setValue(40);
    // In a folder of its own: opening takes a lock named after the device, which
    // another test trying the same name at the same moment would hold.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString missing = dir.filePath(QStringLiteral("ttyNoSuchBoard"));
    messages.replaceInStrings(QStringLiteral("@"), missing);
    window.choosePort(openable ? board.portName() : missing);
    if (fault.kind == Fault::Late) // the handshake's reply lands after it was given up
        QTRY_VERIFY_WITH_TIMEOUT(board.repliesSent() >= 1, 10000);

    window.pomiar_seria->click();
    const int shots = fault.kind == Fault::Silent ? 2 : Shots;
    const auto shotsDone = [&](int n) { return !openable || measureRequests(board) >= n; };
    QTRY_VERIFY_WITH_TIMEOUT(shotsDone(shots / 2), 10000);
    switch (event) {
    case Event::None:
        break;
    case Event::Junk: {
        QByteArray junk(10 * 1024, Qt::Uninitialized);
        QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(junk.data()), junk.size() / 4);
        board.inject(junk);
        break;
    }
    case Event::Vanish:
        board.vanish();
        QTRY_VERIFY_WITH_TIMEOUT(window.pomiar_seria->isEnabled(), 5000);
        break;
    case Event::Disconnect:
        window.actionDisconnect->trigger();
        break;
    }
    if (event == Event::None || event == Event::Junk) {
        QTRY_VERIFY_WITH_TIMEOUT(shotsDone(shots), 10000);
        window.actionStop->trigger();
    }

    const QStringList log = rig::logLines(window);
    for (const QString &message : messages)
        QVERIFY2(log.contains(message), qPrintable(message + " not in: " + log.join(" | ")));
    QVERIFY2(!log.contains("nie wyslano danych"), qPrintable(log.join(" | ")));
    if (!status.isEmpty())
        QCOMPARE(rig::status(window), status);
    QCOMPARE(points.isEmpty(), !plots);
    for (const QList<QVariant> &point : points)
        QCOMPARE(point, QVariantList({EchoLeft, EchoRight}));

    for (QWidget *control : sweepControls(window)) {
        const bool expected = !locked && (control != window.obszar);
        QVERIFY2(control->isEnabled() == expected, qPrintable(control->objectName()));
    }
    if (!locked)
        QCOMPARE(window.progressBar->value(), 0);
    // Stopped, ended or closed, the series waits for no further shot.
    QVERIFY(!window.shotController()->isNextShotDue());
}

QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
