// SPDX-License-Identifier: MIT
#include "fullstorage.h"
#include "linkrig.h"
#include "recordingwriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <poll.h>
#include <thread>

namespace {

// What a buffered write may hold back before the file sees any of it.
constexpr qint64 WriteBuffer = 16 * 1024;

enum class Writer { WindowImage, RecordingCopy, ScanImage };

QByteArray contents(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A recording of some `bytes` or a little more.
QByteArray recordingOf(qint64 bytes)
{
    RecordingMetadata metadata;
    metadata.device = QStringLiteral("/dev/ttyUSB0");
    metadata.firmware = QStringLiteral("1.0");
    metadata.started = QStringLiteral("2026-12-22T03:15:00+01:00");
    QByteArray text = RecordingWriter::formatHeader(metadata);
    for (int shot = 0; text.size() < bytes; ++shot)
        text += RecordingWriter::formatRow(
            RecordingRow::measurement(20 * shot, shot % 181, 5000 + shot % 97, 5000, true));
    return text;
}

struct Outcome
{
    bool failed = false; // what the user is told
    QString told;
};

Outcome saveFromWindow(Writer writer, const QString &target, const QStringList &options,
                       const QString &recording)
{
    MainWindowImpl window;
    window.siatka->setChecked(options.contains("--grid"));
    window.ograniczenie_serwa->setChecked(options.contains("--sector"));
    if (writer == Writer::RecordingCopy && !window.openRecording(recording))
        return {true, QStringLiteral("the recording did not open")};
    window.setSaveFileDialog(
        [target](QWidget *, const QString &, const QString &, const QString &) { return target; });
    (writer == Writer::WindowImage ? window.actionZapisz_jako : window.actionZapiszNagranie)
        ->trigger();
    return {rig::status(window) == QLatin1String("Nie mozna zapisac pliku"),
            window.textEdit->toPlainText()};
}

Outcome saveFromScan(const QString &target, const QStringList &options)
{
    QProcess process;
    process.start(QStringLiteral(SONARSCAN),
                  QStringList{"--demo", "--shots", "1", "--interval", "0", "--png", target} +
                      options);
    if (!process.waitForFinished(60000))
        process.kill();
    process.waitForFinished();
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    if (process.exitStatus() != QProcess::NormalExit)
        return {true, "crashed: " + err};
    return {process.exitCode() == 4,
            QStringLiteral("exit %1: %2").arg(process.exitCode()).arg(err)};
}

Outcome save(Writer writer, const QString &target, const QStringList &options,
             const QString &recording)
{
    return writer == Writer::ScanImage ? saveFromScan(target, options)
                                       : saveFromWindow(writer, target, options, recording);
}

} // namespace

Q_DECLARE_METATYPE(Writer)

class tst_WholeFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void earlierFileSurvives_data();
    void earlierFileSurvives();
    void readerLeavesFifo();
};

// The window may keep recordings: never in the user's documents.
void tst_WholeFile::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void tst_WholeFile::earlierFileSurvives_data()
{
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<QStringList>("options"); // the image's "siatka:" and sector
    QTest::addColumn<int>("recordingBytes");
    QTest::addColumn<bool>("overBuffer"); // the file written is larger than WriteBuffer

    const QStringList plain;
    const QStringList busy{"--grid", "--sector"};
    QTest::newRow("window image, empty view") << Writer::WindowImage << plain << 0 << false;
    QTest::newRow("window image, grid and sector") << Writer::WindowImage << busy << 0 << true;
    QTest::newRow("recording copy, 5 kB") << Writer::RecordingCopy << plain << 5245 << false;
    QTest::newRow("recording copy, just under 16 KiB")
        << Writer::RecordingCopy << plain << 16300 << false;
    QTest::newRow("recording copy, just over 16 KiB")
        << Writer::RecordingCopy << plain << 16400 << true;
    QTest::newRow("recording copy, 64 KiB") << Writer::RecordingCopy << plain << 65536 << true;
    QTest::newRow("sonarscan image, empty view") << Writer::ScanImage << plain << 0 << false;
    QTest::newRow("sonarscan image, grid and sector") << Writer::ScanImage << busy << 0 << true;
}

// A real file system with no space left, or with too little: the write fails,
// the user is told why, and the earlier file of that name is as it was, with
// nothing left beside it.
// The same write on a roomy disk shows which side of the buffer's size it is.
void tst_WholeFile::earlierFileSurvives()
{
    QFETCH(Writer, writer);
    QFETCH(QStringList, options);
    QFETCH(int, recordingBytes);
    QFETCH(bool, overBuffer);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString recording = dir.filePath(QStringLiteral("recording.csv"));
    if (writer == Writer::RecordingCopy) {
        QFile file(recording);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(recordingOf(recordingBytes)) > 0);
    }
    const QString name = writer == Writer::RecordingCopy ? "copy.csv" : "scan.png";

    const QString roomy = dir.filePath(name);
    const Outcome saved = save(writer, roomy, options, recording);
    QVERIFY2(!saved.failed, qPrintable(saved.told));
    if (writer != Writer::RecordingCopy)
        QVERIFY(!QImage(roomy).isNull());
    else
        QCOMPARE(contents(roomy), contents(recording));
    QVERIFY2((QFileInfo(roomy).size() > WriteBuffer) == overBuffer,
             qPrintable(QString::number(QFileInfo(roomy).size())));

    FullFileSystem disk(dir.path());
    REQUIRE_MADE(disk.isMounted(), disk.errorString());
    const QString target = disk.filePath(name);
    const QByteArray earlier = "an earlier file\n";
    {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(earlier), earlier.size());
    }
    // One block kept back from the filler and given back: a file larger than
    // it fills the disk part of the way through its write.
    const QString room = disk.filePath(QStringLiteral("room"));
    if (overBuffer) {
        QFile block(room);
        QVERIFY(block.open(QIODevice::WriteOnly) && block.write(QByteArray(4096, 'r')) == 4096);
    }
    QVERIFY(disk.fill());
    if (overBuffer)
        QVERIFY(QFile::remove(room));

    const Outcome full = save(writer, target, options, recording);
    QVERIFY2(full.failed, qPrintable(full.told));
    QVERIFY2(
        full.told.contains("Nie mozna zapisac pliku " + target + ": " + qt_error_string(ENOSPC)),
        qPrintable(full.told));
    QCOMPARE(contents(target), earlier);
    QStringList left{"filler", name};
    left.sort();
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), left);
}

// A FIFO chosen in the dialog whose reader leaves after one byte, with most of
// a recording copy still to come: the write fails and is told, where SIGPIPE
// would have ended the program.
void tst_WholeFile::readerLeavesFifo()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString recording = dir.filePath(QStringLiteral("recording.csv"));
    {
        QFile file(recording);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Far more than a pipe holds, so that the writer waits on the reader.
        QVERIFY(file.write(recordingOf(1 << 20)) > 0);
    }
    const QString fifo = dir.filePath(QStringLiteral("pipe.csv"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(reader >= 0);
    // Until a writer comes, poll() waits: a FIFO never written shows no hang-up.
    std::thread leaving([reader] {
        pollfd ready{reader, POLLIN, 0};
        char byte;
        if (::poll(&ready, 1, 60000) == 1) [[maybe_unused]]
            const ssize_t got = ::read(reader, &byte, 1);
        ::close(reader);
    });

    const Outcome copied = saveFromWindow(Writer::RecordingCopy, fifo, {}, recording);
    leaving.join();
    QVERIFY2(copied.failed, qPrintable(copied.told));
    QVERIFY2(
        copied.told.contains("Nie mozna zapisac pliku " + fifo + ": " + qt_error_string(EPIPE)),
        qPrintable(copied.told));
}

QTEST_MAIN(tst_WholeFile)
#include "tst_wholefile.moc"
