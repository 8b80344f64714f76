#include "protocol.h"
#include "rawline.h"
#include "scene.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <unistd.h>

// sonarboard run as a user runs it, talked to through a plain raw descriptor.
class tst_Sonarboard : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void answers_data();
    void answers();
    void stopsCleanlyOnSignal_data();
    void stopsCleanlyOnSignal();
    void refusesBadStart_data();
    void refusesBadStart();

private:
    QString start(const QStringList &arguments);

    QTemporaryDir dir;
    QProcess board;
    RawLine line;
};

void tst_Sonarboard::init()
{
    QVERIFY(dir.isValid());
}

void tst_Sonarboard::cleanup()
{
    line.close();
    if (board.state() != QProcess::NotRunning) {
        board.kill();
        board.waitForFinished(2000);
    }
}

// Runs sonarboard and returns the device it names once it says it answers.
QString tst_Sonarboard::start(const QStringList &arguments)
{
    board.start(QStringLiteral(SONARBOARD), arguments);
    QByteArray output;
    while (!output.contains("answering") && board.waitForReadyRead(5000))
        output += board.readAllStandardOutput();
    const QRegularExpressionMatch device =
        QRegularExpression(QStringLiteral("^sonarboard: device (\\S+)$"),
                           QRegularExpression::MultilineOption)
            .match(QString::fromLocal8Bit(output));
    return device.captured(1);
}

void tst_Sonarboard::answers_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<int>("minMs");

    const QByteArray init = protocol::request(CMD_INIT, 0);
    const QByteArray normal = protocol::initReply(1, 0);
    const QByteArray retry = protocol::reply(ST_RETRY);
    QByteArray corrupted = normal;
    corrupted[6] = char(corrupted.at(6) ^ 0x01);
    const QByteArray look = protocol::request(CMD_SERVO, 90) + protocol::request(CMD_MEASURE, 0);
    const QByteArray servoOk = protocol::reply(ST_SERVO_OK);
    const auto [left, right] = Scene::defaultRoom().ranges(90);
    const QString wallScene = dir.filePath(QStringLiteral("wall.txt"));
    QFile file(wallScene);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("wall -2000 1000 2000 1000\n");
    file.close();

    QTest::newRow("firmware 1.0 by default") << QStringList() << init << normal << 0;
    QTest::newRow("firmware given")
        << QStringList{"--firmware", "2.5"} << init << protocol::initReply(2, 5) << 0;
    QTest::newRow("default room") << QStringList() << look
                                  << servoOk + protocol::measureReply(left, right) << 0;
    QTest::newRow("scene file") << QStringList{"--scene", wallScene} << look
                                << servoOk + protocol::measureReply(11768, 11768) << 0;
    QTest::newRow("silent") << QStringList{"--silent"} << init << QByteArray() << 0;
    QTest::newRow("retry") << QStringList{"--retry"} << init + init << retry + retry << 0;
    QTest::newRow("bad checksum") << QStringList{"--bad-checksum"} << init << corrupted << 0;
    QTest::newRow("split") << QStringList{"--split"} << init << normal << 40;
    QTest::newRow("late") << QStringList{"--late", "300"} << init << normal << 300;
    QTest::newRow("garbage") << QStringList{"--garbage"} << init
                             << QByteArray("\x00\xFF\x1A", 3) + normal << 0;
    QTest::newRow("drop all") << QStringList{"--drop", "100"} << init << QByteArray() << 0;
    QTest::newRow("drop none") << QStringList{"--drop", "0"} << init + init << normal + normal << 0;
    QTest::newRow("fault count") << QStringList{"--retry", "--fault-count", "1"} << init + init
                                 << retry + normal << 0;
}

void tst_Sonarboard::answers()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, written);
    QFETCH(QByteArray, expected);
    QFETCH(int, minMs);

    const QString device = start(arguments);
    QVERIFY2(!device.isEmpty(), board.readAllStandardError().constData());
    QVERIFY(line.open(device));
    QElapsedTimer timer;
    timer.start();
    QVERIFY(line.write(written));
    QCOMPARE(line.read(expected.size(), 3000), expected);
    QVERIFY(timer.elapsed() >= minMs);
    // Long enough for a reply that should not come.
    QCOMPARE(line.read(1, 300), QByteArray());
}

void tst_Sonarboard::stopsCleanlyOnSignal_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("staleLink");

    QTest::newRow("SIGTERM") << SIGTERM << false;
    QTest::newRow("SIGINT") << SIGINT << false;
    QTest::newRow("replacing a stale link") << SIGTERM << true;
}

void tst_Sonarboard::stopsCleanlyOnSignal()
{
    QFETCH(int, signal);
    QFETCH(bool, staleLink);

    const QString link = dir.filePath(QStringLiteral("sonar"));
    if (staleLink)
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone")), link));
    const QString device = start({"--link", link});
    QVERIFY2(!device.isEmpty(), board.readAllStandardError().constData());
    QCOMPARE(QFile::symLinkTarget(link), device);

    QVERIFY(line.open(link));
    QVERIFY(line.write(protocol::request(CMD_INIT, 0)));
    QCOMPARE(line.read(protocol::ReplySize, 3000), protocol::initReply(1, 0));

    QCOMPARE(::kill(pid_t(board.processId()), signal), 0);
    QVERIFY(board.waitForFinished(5000));
    QCOMPARE(board.exitStatus(), QProcess::NormalExit);
    QCOMPARE(board.exitCode(), 0);
    QVERIFY(!QFileInfo(link).isSymLink());
}

void tst_Sonarboard::refusesBadStart_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    const QString file = dir.filePath(QStringLiteral("taken"));
    const QString scene = dir.filePath(QStringLiteral("bad.txt"));
    QFile taken(file);
    QVERIFY(taken.open(QIODevice::WriteOnly));
    taken.write("keep");
    taken.close();
    QFile bad(scene);
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("wall 0 0 1 1\npost 1 2\n");
    bad.close();

    QTest::newRow("link over a file")
        << QStringList{"--link", file}
        << file + QStringLiteral(" exists and is not a symbolic link; not replacing it");
    QTest::newRow("bad scene") << QStringList{"--scene", scene}
                               << scene + QStringLiteral(":2: post takes 3 numbers");
    QTest::newRow("bad firmware") << QStringList{"--firmware", "256.0"}
                                  << QStringLiteral("--firmware takes MAJOR.MINOR");
    QTest::newRow("two faults") << QStringList{"--silent", "--retry"}
                                << QStringLiteral("choose at most one fault");
    QTest::newRow("drop over 100")
        << QStringList{"--drop", "101"} << QStringLiteral("--drop takes a percentage");
}

void tst_Sonarboard::refusesBadStart()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);

    board.start(QStringLiteral(SONARBOARD), arguments);
    QVERIFY(board.waitForFinished(5000));
    QCOMPARE(board.exitCode(), 1);
    const QString error = QString::fromLocal8Bit(board.readAllStandardError());
    QVERIFY2(error.startsWith(QStringLiteral("sonarboard: ") + message), qPrintable(error));
    QCOMPARE(board.readAllStandardOutput(), QByteArray());
    QFile taken(dir.filePath(QStringLiteral("taken")));
    QVERIFY(taken.open(QIODevice::ReadOnly));
    QCOMPARE(taken.readAll(), QByteArray("keep"));
}

QTEST_GUILESS_MAIN(tst_Sonarboard)
#include "tst_sonarboard.moc"
