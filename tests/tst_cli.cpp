#include "boardemulator.h"
#include "protocol.h"
#include "version.h"

#include <QProcess>
#include <QTest>

// The program as a user starts it from a shell.
class TestCli : public QObject
{
    Q_OBJECT

private slots:
    void exits_data();
    void exits();
    void portOptionOpensDevice();
    void demoRuns();
};

static QProcess *start(const QStringList &arguments, QObject *parent)
{
    auto *process = new QProcess(parent);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    process->setProcessEnvironment(env);
    process->start(QStringLiteral(SONARPANEL), arguments);
    return process;
}

void TestCli::exits_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("output");
    QTest::newRow("version") << QStringList("--version") << 0 << "sonarpanel " SONARPANEL_VERSION;
    QTest::newRow("help") << QStringList("--help") << 0 << "--port <URZADZENIE>";
    QTest::newRow("unknown option") << QStringList("--bogus") << 1 << "bogus";
    QTest::newRow("port and demo")
        << QStringList({"--demo", "--port", "/dev/ttyS0"}) << 2 << "wykluczaja";
}

void TestCli::exits()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, output);
    QProcess *process = start(arguments, this);
    QVERIFY(process->waitForFinished(10000));
    QCOMPARE(process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(process->exitCode(), code);
    const QString printed = process->readAllStandardOutput() + process->readAllStandardError();
    QVERIFY2(printed.contains(output), qPrintable(printed));
}

void TestCli::portOptionOpensDevice()
{
    BoardEmulator board;
    QVERIFY(board.start());
    QProcess *process = start({"--port", board.portName()}, this);
    QVERIFY(board.waitForRequests(1, 10000));
    QCOMPARE(board.requests().first(), protocol::request(CMD_INIT, 0));
    process->kill();
    process->waitForFinished();
}

void TestCli::demoRuns()
{
    QProcess *process = start({"--demo"}, this);
    QVERIFY(process->waitForStarted());
    QVERIFY(!process->waitForFinished(1500));
    QVERIFY(!process->readAllStandardError().contains("sonarpanel:"));
    process->kill();
    process->waitForFinished();
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
