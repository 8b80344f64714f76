// SPDX-License-Identifier: MIT
#include "echoposition.h"
#include "fullstorage.h"
#include "protocol.h"
#include "recorder.h"
#include "recordingreader.h"
#include "recordingwriter.h"

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

#include <clocale>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QByteArray Preamble = "# device /dev/pts/3\n# firmware 1.0\n"
                            "# started 2026-12-22T03:15:00+01:00\n" +
                            QByteArray(RecordingHeader) + '\n';
// The last coordinate is deliberately not what the counts give: 5000 x 0.085 = 425.000, yet the
// field says 420.750. readerTolerates expects 420.75 back, which holds only if the reader takes
// the position from the file and does not work it out again.
const QByteArray GoodRow = "0,90,5000,5000,425.000,425.000,1,1,0.000,420.750,\n";

// 03:15 at one hour east of UTC, the example of the file format.
QDateTime exampleStart()
{
    return QDateTime(QDate(2026, 12, 22), QTime(3, 15), QTimeZone(3600));
}

// A file that cannot be opened gives a visible text instead of an empty array, so a failed open
// cannot pass for an empty file in a comparison.
QByteArray contents(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Rows that fill a recording to within a row of the megabyte it is read by.
qsizetype rowsToAPiece()
{
    // GoodRow is 50 bytes and the division rounds down, so Preamble and the rows together end 0 to
    // 49 bytes before the 1048576th byte. A tail longer than 49 bytes then has to run across the
    // boundary.
    return ((1 << 20) - Preamble.size()) / GoodRow.size();
}

// Splitting "a\nb\n" gives "a", "b" and an empty piece; that last one is dropped so that the size
// is the number of lines. Just one is dropped, so a real empty line at the end still counts.
QList<QByteArray> linesOf(const QString &fileName)
{
    QList<QByteArray> lines = contents(fileName).split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

// Tests the recording format from both ends: rows to bytes with RecordingWriter, shots to files
// with Recorder, and bytes or files back to rows with RecordingReader. QTest runs the slots in
// order of declaration and feeds each test the rows of the slot of the same name ending in _data.
// Tests that touch the disk make a temporary folder of their own, so they share no state but the
// locale set in initTestCase. Message texts are compared literally, so rewording one in the reader
// or recorder means changing it here too.
class tst_Recording : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void formatRow_data();
    void formatRow();
    void writerReportsFailedWrite();
    void recorderWritesEachRowAtOnce();
    void recorderDatesInItsZone_data();
    void recorderDatesInItsZone();
    void recorderNeverOverwrites();
    void recorderWritesOnlyWhenShooting();
    void recorderReportsOncePerRecording_data();
    void recorderReportsOncePerRecording();
    void readerFaults_data();
    void readerFaults();
    void readerTolerates_data();
    void readerTolerates();
    void heldLinesAcrossPieces_data();
    void heldLinesAcrossPieces();
    void roundTrip();
    void measurementRepliesLine();
    void cutLastLineIsSkipped();
    void fileFaults_data();
    void fileFaults();
};

// Every test here runs where the decimal sign is a comma.
void tst_Recording::initTestCase()
{
    // Two locales are set because they are independent: QLocale's default governs Qt's formatting,
    // LC_NUMERIC that of the C library. A writer or reader that used either would produce or
    // expect "425,000", which adds a field to the row.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    QCOMPARE(QLocale().toString(1.5), QStringLiteral("1,5"));
}

// The expected lines have eleven fields: time, angle, two raw counts, two distances in
// millimetres, filter, plotted, x, y and note. A value that does not exist is an empty field,
// never a zero, so the commas stay ten in number.
void tst_Recording::formatRow_data()
{
    QTest::addColumn<RecordingRow>("row");
    QTest::addColumn<QByteArray>("line");

    // (0, 100) units ahead at 90 degrees: 425 mm.
    QTest::newRow("straight ahead")
        << RecordingRow::measurement(0, 90, 5000, 5000, true)
        << QByteArray("0,90,5000,5000,425.000,425.000,1,1,0.000,425.000,\n");
    // 4000 x 0.085 = 340, 4400 x 0.085 = 374; (-57, 72) units at 90 degrees.
    QTest::newRow("left of the beam")
        << RecordingRow::measurement(1234, 90, 4000, 4400, false)
        << QByteArray("1234,90,4000,4400,340.000,374.000,0,1,-242.250,306.000,\n");
    // (-57, 72) turned to 30 degrees: x = -57 s + 72 c, y = 72 s + 57 c, times 4.25.
    QTest::newRow("turned, rounded to three decimals")
        << RecordingRow::measurement(20, 30, 4000, 4400, false)
        << QByteArray("20,30,4000,4400,340.000,374.000,0,1,143.879,362.795,\n");
    // 1 x 0.085 = 0.085 and 19999 x 0.085 = 1699.915 need all three decimals. The coordinates are
    // computed with echoPosition and echoInScene, so this row holds the writer to the same
    // position those functions give. The result of echoPosition is dereferenced, so the pair must
    // be one that yields a position with the filter off.
    QTest::newRow("odd counts keep all decimals")
        << RecordingRow::measurement(5, 90, 1, 19999, false)
        << QByteArray("5,90,1,19999,0.085,1699.915,0,1,") +
               QByteArray::number(echoInScene(*echoPosition(1, 19999, false), 90).x(), 'f', 3) +
               ',' +
               QByteArray::number(echoInScene(*echoPosition(1, 19999, false), 90).y(), 'f', 3) +
               ",\n";
    // The raw count 20000 is still written, but it has no distance, so its millimetre field is
    // empty. One side alone gives no position: plotted is 0 and both coordinates are empty.
    QTest::newRow("no echo on one side")
        << RecordingRow::measurement(40, 0, RAW_OUT_OF_RANGE, 5000, true)
        << QByteArray("40,0,20000,5000,,425.000,1,0,,,\n");
    // The filter is on and the counts differ by 500. Both distances are kept in the row; just the
    // point is dropped. With the filter off, as in the rows above, a difference of 400 is plotted.
    QTest::newRow("dropped by the difference test")
        << RecordingRow::measurement(60, 180, 4000, 4500, true)
        << QByteArray("60,180,4000,4500,340.000,382.500,1,0,,,\n");
    // The filter flag is 0 here, yet the row is not plotted: switching the filter off does not
    // make each measured pair a point.
    QTest::newRow("forward distance 0") << RecordingRow::measurement(80, 45, 100, 250, false)
                                        << QByteArray("80,45,100,250,8.500,21.250,0,0,,,\n");
    // Without a reply the counts and distances are empty, while the angle and the filter flag
    // still say what was asked for.
    QTest::newRow("no reply") << RecordingRow::noReply(100, 91, true)
                              << QByteArray("100,91,,,,,1,0,,,no reply\n");
    // The same counts as "straight ahead", which plot at (0, 425). Marking the row takes away the
    // plotted flag and the coordinates, since the angle is in doubt, but leaves the measured
    // counts and distances.
    RecordingRow unacknowledged = RecordingRow::measurement(120, 90, 5000, 5000, true);
    unacknowledged.markServoNotAcknowledged();
    QTest::newRow("servo not acknowledged")
        << unacknowledged
        << QByteArray("120,90,5000,5000,425.000,425.000,1,0,,,servo not acknowledged\n");
    // Notes share the one last field, joined by "; ". A comma there would break the count of
    // fields.
    RecordingRow rejected = RecordingRow::noReply(140, 90, false);
    rejected.addNote(QStringLiteral("bad checksum"));
    QTest::newRow("no reply, and why")
        << rejected << QByteArray("140,90,,,,,0,0,,,no reply; bad checksum\n");
}

// The line is compared byte for byte, so decimal point, number of decimals and the closing line
// end are all fixed, under the comma locale of initTestCase.
void tst_Recording::formatRow()
{
    QFETCH(RecordingRow, row);
    QFETCH(QByteArray, line);
    QCOMPARE(RecordingWriter::formatRow(row), line);
}

// The writer is handed a bare descriptor whose writes fail with ENOSPC. It has to pass that on
// twice: as false from writeRow and as the system's text in errorString.
void tst_Recording::writerReportsFailedWrite()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString device = dir.filePath(QStringLiteral("full"));
    QString why;
    REQUIRE_MADE(makeFullDevice(device, &why), why);
    // The writer works on a descriptor, not a QFile, so the file is opened with the system call.
    // encodeName turns the QString into the bytes the file system uses.
    const int fd = ::open(QFile::encodeName(device).constData(), O_WRONLY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    RecordingWriter writer(fd);
    QVERIFY(!writer.writeRow(RecordingRow::noReply(0, 90, true)));
    // The expected text is asked of the system, because its wording depends on the platform and
    // the language of the messages.
    QCOMPARE(writer.errorString(), qt_error_string(ENOSPC));
    ::close(fd);
}

// Each row is in the file as soon as it is recorded, read back through a
// handle of its own while the recorder keeps writing.
void tst_Recording::recorderWritesEachRowAtOnce()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Recorder recorder;
    // Neither "deep" nor "er" exists yet, so the first shot has to create the whole path.
    recorder.setFolder(dir.filePath(QStringLiteral("deep/er")));
    // This clock stands still. It gives the file its name and its start line; the row times must
    // come from elsewhere, as the check for 30 ms or more below shows.
    recorder.setClock(exampleStart);
    recorder.setDevice(QStringLiteral("/dev/ttyUSB0"));
    recorder.setFirmware(QStringLiteral("1.0"));
    QSignalSpy failures(&recorder, &Recorder::failed);

    // Setting folder, clock and device makes no file; the first recorded shot does.
    QVERIFY(recorder.currentFile().isEmpty());
    recorder.recordMeasurement(90, 5000, 5000, true);
    const QString file = dir.filePath(QStringLiteral("deep/er/20261222-031500.csv"));
    QCOMPARE(recorder.currentFile(), file);
    // Three metadata lines, the header and a first row at time 0. The recorder is still recording
    // here, so a row left in a buffer would be missing.
    QCOMPARE(linesOf(file),
             (QList<QByteArray>{"# device /dev/ttyUSB0", "# firmware 1.0",
                                "# started 2026-12-22T03:15:00+01:00", RecordingHeader,
                                "0,90,5000,5000,425.000,425.000,1,1,0.000,425.000,"}));
    QTest::qWait(30);
    recorder.recordNoReply(91, false);
    QList<QByteArray> lines = linesOf(file);
    QCOMPARE(lines.size(), 6);
    QVERIFY(lines[5].endsWith(",91,,,,,0,0,,,no reply"));
    // After a wait of 30 ms the time must be at least 30. There is no upper limit, since a busy
    // machine may take longer; that is also why the line above compares only the part after the
    // time.
    QVERIFY2(lines[5].split(',').first().toInt() >= 30, lines[5]);
    // A shot with no echo on either side is a row all the same: four head lines and three rows
    // make 7.
    recorder.recordMeasurement(92, RAW_OUT_OF_RANGE, RAW_OUT_OF_RANGE, true);
    QCOMPARE(linesOf(file).size(), 7);
    QCOMPARE(failures.count(), 0);

    recorder.end();
    // After end() there is no current file, but lastFile() still names the finished one. end()
    // adds no line here, where setMeasurementRepliesChecked was not called.
    QVERIFY(recorder.currentFile().isEmpty());
    QCOMPARE(recorder.lastFile(), file);
    QCOMPARE(linesOf(file).size(), 7);
}

void tst_Recording::recorderDatesInItsZone_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QByteArray>("started");

    const QDate day(2026, 12, 22);
    const QTime time(3, 15);
    QTest::newRow("an hour east") << QDateTime(day, time, QTimeZone(3600))
                                  << QByteArray("# started 2026-12-22T03:15:00+01:00");
    // Where Qt would write "Z".
    QTest::newRow("UTC") << QDateTime(day, time, QTimeZone::utc())
                         << QByteArray("# started 2026-12-22T03:15:00+00:00");
    // 19800 s is 5.5 hours, so the offset is -05:30: the minutes have to be written as well as the
    // hours, and the sign applies to both.
    QTest::newRow("five and a half hours west")
        << QDateTime(day, time, QTimeZone(-19800))
        << QByteArray("# started 2026-12-22T03:15:00-05:30");
}

// Named and dated in the clock's own zone, whatever the machine's is.
void tst_Recording::recorderDatesInItsZone()
{
    QFETCH(QDateTime, start);
    QFETCH(QByteArray, started);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Recorder recorder;
    recorder.setFolder(dir.path());
    // The lambda holds its own copy of start, so the clock stays valid for as long as the recorder
    // keeps it.
    recorder.setClock([start] { return start; });
    recorder.recordMeasurement(90, 5000, 5000, true);
    // The name is the same for all three zones, because it carries the clock's wall time without
    // an offset. Just the start line tells them apart.
    QCOMPARE(recorder.currentFile(), dir.filePath(QStringLiteral("20261222-031500.csv")));
    // value(2) is the third line, and gives an empty array when the file is shorter. The
    // comparison then fails as a test instead of stopping the program, as an index out of range
    // could.
    QCOMPARE(linesOf(recorder.currentFile()).value(2), started);
}

// Names taken, by anything, are skipped; a new recording in the same second
// gets the next suffix.
void tst_Recording::recorderNeverOverwrites()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The name the recorder would choose first is taken by a file that is not a recording. Its
    // content is compared at the end to show it was neither replaced nor appended to.
    QFile taken(dir.filePath(QStringLiteral("20261222-031500.csv")));
    QVERIFY(taken.open(QIODevice::WriteOnly));
    taken.write("keep me\n");
    taken.close();

    Recorder recorder;
    recorder.setFolder(dir.path());
    recorder.setClock(exampleStart);
    recorder.recordMeasurement(90, 5000, 5000, true);
    QCOMPARE(recorder.currentFile(), dir.filePath(QStringLiteral("20261222-031500-2.csv")));
    // Without end() the next shot would be one more row of the "-2" recording. Ending it makes the
    // shot start a new one, and since the clock has not moved, "-3" is the next free name.
    recorder.end();
    recorder.recordMeasurement(90, 5000, 5000, true);
    QCOMPARE(recorder.currentFile(), dir.filePath(QStringLiteral("20261222-031500-3.csv")));
    recorder.end();

    QCOMPARE(contents(taken.fileName()), QByteArray("keep me\n"));
    // Four head lines and one row: the shot after end() did not go into this recording.
    QCOMPARE(linesOf(dir.filePath(QStringLiteral("20261222-031500-2.csv"))).size(), 5);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 3);
}

void tst_Recording::recorderWritesOnlyWhenShooting()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("rec"));
    Recorder recorder;
    recorder.setFolder(folder);
    recorder.end(); // a port opened and closed without a shot
    QVERIFY(!QFileInfo::exists(folder));

    // While disabled, shots of either kind leave no trace: no folder, no file and no lastFile().
    recorder.setEnabled(false);
    recorder.recordMeasurement(90, 5000, 5000, true);
    recorder.recordNoReply(90, true);
    QVERIFY(!QFileInfo::exists(folder));
    QVERIFY(recorder.lastFile().isEmpty());

    recorder.setEnabled(true);
    // No clock is set in this test, so the recorder uses its own. The time is taken before the
    // shot, to compare the file's name with it.
    const QDateTime before = QDateTime::currentDateTime();
    recorder.recordMeasurement(90, 5000, 5000, true);
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 1);
    // On the real clock: named in local time, dated with the offset written out.
    const QString name = QFileInfo(recorder.currentFile()).fileName();
    // The quoted '.csv' is matched as plain text. The folder is new, so the name has no "-2"
    // suffix, which this format would not accept.
    const QDateTime named = QDateTime::fromString(name, QStringLiteral("yyyyMMdd-HHmmss'.csv'"));
    // The name has whole seconds, and the second may turn between taking the time and the shot,
    // hence a tolerance of one second.
    QVERIFY2(qAbs(named.secsTo(before)) <= 1, qPrintable(name));
    const QByteArray started = linesOf(recorder.currentFile()).value(2);
    // The offset must be digits even on a machine that runs in UTC, so "Z" does not match.
    QVERIFY2(QRegularExpression(QStringLiteral("^# started \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:"
                                               "\\d\\d[+-]\\d\\d:\\d\\d$"))
                 .match(QString::fromUtf8(started))
                 .hasMatch(),
             started);
    // "# started " is 10 characters, so mid(10) is the bare date. The date has an offset and the
    // name does not; QDateTime compares them as moments, which ties the local time of the name to
    // the offset written.
    QCOMPARE(QDateTime::fromString(QString::fromUtf8(started.mid(10)), Qt::ISODate), named);
    // Turning recording off ends the recording under way.
    recorder.setEnabled(false);
    QVERIFY(!recorder.isRecording());
    recorder.setEnabled(true);
    recorder.recordMeasurement(90, 5000, 5000, true);
    // The second recording may start in the same second or a later one, so its name can take
    // either form. Counting the files holds for both.
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 2);
}

void tst_Recording::recorderReportsOncePerRecording_data()
{
    // A file made where the recorder wants a folder, or "name -> target" a link.
    QTest::addColumn<QString>("blocker");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("reasonStart");

    QTest::newRow("a file where the folder should be") << "rec"
                                                       << "rec"
                                                       << "rec: " + qt_error_string(ENOTDIR);
    // The message must name the thing in the way, "rec", not the folder asked for, "rec/sub".
    QTest::newRow("a file on the way to the folder") << "rec"
                                                     << "rec/sub"
                                                     << "rec: " + qt_error_string(ENOTDIR);
    // The path of the temporary folder is not known when the rows are made, so "@" stands in for
    // it and the test replaces it. The message is expected to name the link's target with its full
    // path, though the link holds just "gone".
    QTest::newRow("a link to a folder that is gone") << "rec -> gone"
                                                     << "rec"
                                                     << "rec: dowiazanie do @/gone, ktorego nie ma";
}

void tst_Recording::recorderReportsOncePerRecording()
{
    QFETCH(QString, blocker);
    QFETCH(QString, folder);
    QFETCH(QString, reasonStart);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A link row splits into two parts, name and target; a file row has no arrow and stays a
    // single part.
    const QStringList link = blocker.split(QStringLiteral(" -> "));
    if (link.size() == 2) {
        QVERIFY(QFile::link(link.last(), dir.filePath(link.first())));
    } else {
        QFile file(dir.filePath(blocker));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
    }

    Recorder recorder;
    recorder.setFolder(dir.filePath(folder));
    QSignalSpy failures(&recorder, &Recorder::failed);
    // Each of the three shots fails to start a recording, but just the first may report it.
    // Otherwise a sweep would raise the same message at each angle.
    for (int shot = 0; shot < 3; ++shot)
        recorder.recordMeasurement(90, 5000, 5000, true);
    QCOMPARE(failures.count(), 1);
    QCOMPARE(failures.first().first().toString(),
             dir.filePath(reasonStart.replace('@', dir.path())));
    QVERIFY(recorder.currentFile().isEmpty());

    recorder.end();
    // end() closes the failed recording too, so the next shot is a new attempt and reports once
    // more, this time from recordNoReply.
    recorder.recordNoReply(90, true);
    QCOMPARE(failures.count(), 2);
}

// Lines are counted from 1. Of several things that could be wrong, the expected reason is the
// first one found, and its line is the one a user should look at.
void tst_Recording::readerFaults_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("reason");

    const QString notRecording = QStringLiteral("to nie jest nagranie");
    QTest::newRow("empty file") << QByteArray() << 1 << notRecording;
    QTest::newRow("metadata only")
        << Preamble.first(Preamble.indexOf("time_ms")) << 4 << notRecording;
    QTest::newRow("other csv") << QByteArray("a,b\n1,2\n") << 1 << notRecording;
    QTest::newRow("header short of a column")
        << QByteArray("# device x\n") + QByteArray(RecordingHeader).chopped(5) + '\n'
        << 2 << notRecording;
    // The mark is accepted at the very start of the file, as readerTolerates shows. Anywhere else
    // it belongs to the text of its line, which is then not the header.
    QTest::newRow("byte order mark after line 1")
        << QByteArray("# device x\n\xEF\xBB\xBF") + RecordingHeader + '\n'
        << 2 << notRecording;
    QTest::newRow("too few fields") << Preamble + GoodRow + "0,90,5000,5000,,,1,1,,\n"
                                    << 6 << QStringLiteral("zla liczba pol: 10 zamiast 11");
    QTest::newRow("too many fields") << Preamble + "0,90,5000,5000,,,1,1,,,,\n"
                                     << 5 << QStringLiteral("zla liczba pol: 12 zamiast 11");
    // An empty line is one empty field. At the end of a file it is tolerated; it becomes a fault
    // because a row follows it.
    QTest::newRow("empty line") << Preamble + GoodRow + '\n' + GoodRow << 6
                                << QStringLiteral("zla liczba pol: 1 zamiast 11");
    QTest::newRow("line of spaces between rows") << Preamble + GoodRow + "  \n" + GoodRow << 6
                                                 << QStringLiteral("zla liczba pol: 1 zamiast 11");
    QTest::newRow("empty line, then a comment")
        << Preamble + GoodRow + "\n# note\n"
        << 6 << QStringLiteral("zla liczba pol: 1 zamiast 11");
    QTest::newRow("comment after the header")
        << Preamble + GoodRow + "# note\n"
        << 6 << QStringLiteral("zla liczba pol: 1 zamiast 11");
    QTest::newRow("comments after the header")
        << Preamble + GoodRow + "# note\n# more\n" + GoodRow << 6
        << QStringLiteral("zla liczba pol: 1 zamiast 11");
    // Named at the first line that is no row, the header's own line in the reason.
    QTest::newRow("two recordings joined") << Preamble + GoodRow + GoodRow + Preamble + GoodRow << 7
                                           << QStringLiteral("drugi naglowek w wierszu 10");
    QTest::newRow("two recordings joined, CR LF")
        << QByteArray(Preamble + GoodRow + Preamble + GoodRow).replace("\n", "\r\n") << 6
        << QStringLiteral("drugi naglowek w wierszu 9");
    QTest::newRow("header twice") << Preamble + GoodRow + RecordingHeader + '\n'
                                  << 6 << QStringLiteral("drugi naglowek w wierszu 6");
    QTest::newRow("header right after the header")
        << Preamble + RecordingHeader + "\n" + GoodRow << 5
        << QStringLiteral("drugi naglowek w wierszu 5");
    QTest::newRow("time not a number")
        << Preamble + "abc,90,5000,5000,,,1,1,,,\n"
        << 5 << QStringLiteral("pole time_ms nie jest liczba: \"abc\"");
    // Control characters from the file are quoted as \x1b and the like, so that a message printed
    // to a terminal cannot carry out what the file contains.
    QTest::newRow("escape sequence")
        << Preamble + "\x1b[2J,90,5000,5000,,,1,1,,,\n"
        << 5 << QStringLiteral("pole time_ms nie jest liczba: \"\\x1b[2J\"");
    // The NUL is added as a char, because a string literal would end at it. The field is 9, NUL,
    // 0, and the message shows the NUL as \0, which gives 9\00.
    QTest::newRow("NUL") << Preamble + "0,9" + '\0' + "0,5000,5000,,,1,1,,,\n"
                         << 5 << QStringLiteral("pole angle_deg nie jest liczba: \"9\\00\"");
    // Just the CR directly before the LF belongs to the line end. The earlier one stays in its
    // field and makes it no number.
    QTest::newRow("CR inside a line")
        << Preamble + "0,90,5000\r,5000,,,1,1,,,\r\n"
        << 5 << QStringLiteral("pole left_raw nie jest liczba: \"5000\\x0d\"");
    // The literal is split after \x9B because a hex escape takes in all hex digits that follow,
    // and would swallow the two zeros. C2 9B is the UTF-8 form of U+009B, shown as the single
    // character \x9b.
    QTest::newRow("C1 control in a field")
        << Preamble + "0,90,50\xC2\x9B"
                      "00,5000,,,1,1,,,\n"
        << 5 << QStringLiteral("pole left_raw nie jest liczba: \"50\\x9b00\"");
    QTest::newRow("time empty") << Preamble + ",90,5000,5000,,,1,1,,,\n"
                                << 5 << QStringLiteral("pole time_ms nie jest liczba: \"\"");
    QTest::newRow("time beyond 64 bits")
        << Preamble + "99999999999999999999,90,5000,5000,,,1,1,,,\n"
        << 5 << QStringLiteral("pole time_ms poza zakresem");
    // A plus sign is refused as not a number, whereas a minus is read and then fails the range, as
    // "angle -1" shows.
    QTest::newRow("angle with a sign")
        << Preamble + "0,+90,5000,5000,,,1,1,,,\n"
        << 5 << QStringLiteral("pole angle_deg nie jest liczba: \"+90\"");
    QTest::newRow("angle 181") << Preamble + GoodRow + GoodRow + "0,181,5000,5000,,,1,1,,,\n"
                               << 7 << QStringLiteral("kat 181 poza zakresem 0..180");
    QTest::newRow("angle -1") << Preamble + "0,-1,5000,5000,,,1,1,,,\n"
                              << 5 << QStringLiteral("kat -1 poza zakresem 0..180");
    QTest::newRow("raw 65536") << Preamble + "0,90,65536,5000,,,1,1,,,\n"
                               << 5 << QStringLiteral("zasieg 65536 poza zakresem 0..65535");
    QTest::newRow("raw -1") << Preamble + "0,90,5000,-1,,,1,1,,,\n"
                            << 5 << QStringLiteral("zasieg -1 poza zakresem 0..65535");
    // The digits exceed 64 bits, so there is no value to print; the message has to quote the text
    // of the field.
    QTest::newRow("raw beyond 64 bits")
        << Preamble + "0,90,5000,99999999999999999999,,,1,1,,,\n"
        << 5 << QStringLiteral("zasieg 99999999999999999999 poza zakresem 0..65535");
    QTest::newRow("raw with decimals")
        << Preamble + "0,90,5000.5,5000,,,1,1,,,\n"
        << 5 << QStringLiteral("pole left_raw nie jest liczba: \"5000.5\"");
    // The two counts must be both present or both empty, which is how a row says whether it was
    // measured.
    QTest::newRow("half a pair") << Preamble + "0,90,,5000,,,1,0,,,no reply\n"
                                 << 5 << QStringLiteral("tylko jeden zasieg z pary");
    QTest::newRow("filter 2") << Preamble + "0,90,5000,5000,,,2,1,,,\n"
                              << 5 << QStringLiteral("pole filter nie jest 0 ani 1: \"2\"");
    QTest::newRow("plotted empty") << Preamble + "0,90,5000,5000,,,1,,,,\n"
                                   << 5 << QStringLiteral("pole plotted nie jest 0 ani 1: \"\"");
    QTest::newRow("millimetres not a number")
        << Preamble + "0,90,5000,5000,425.0x,,1,1,,,\n"
        << 5 << QStringLiteral("pole left_mm nie jest liczba: \"425.0x\"");
    // Qt's conversion to double accepts "nan", so a successful conversion is not enough for a
    // coordinate.
    QTest::newRow("coordinate nan") << Preamble + "0,90,5000,5000,,,1,1,nan,1,\n"
                                    << 5 << QStringLiteral("pole x_mm nie jest liczba: \"nan\"");
    // "0,425,000" splits into three fields where two belong, so the count reaches 12 and the fault
    // is found before a number is read.
    QTest::newRow("coordinate with a decimal comma")
        << Preamble + "0,90,5000,5000,,,1,1,0,425,000,\n"
        << 5 << QStringLiteral("zla liczba pol: 12 zamiast 11");
}

// A fault keeps nothing of the file, so that the caller has nothing to undo.
void tst_Recording::readerFaults()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, line);
    QFETCH(QString, reason);

    RecordingReader reader;
    // A good recording is parsed first, so that the checks for empty rows and metadata below would
    // catch anything left over from it.
    QVERIFY(reader.parse(Preamble + GoodRow));
    QVERIFY(!reader.parse(bytes));
    QCOMPARE(reader.errorLine(), line);
    QVERIFY2(reader.errorString().startsWith(reason), qPrintable(reader.errorString()));
    QVERIFY(reader.rows().isEmpty());
    QVERIFY(reader.metadata().device.isEmpty());
    QCOMPARE(
        reader.errorMessage(QStringLiteral("a.csv")),
        QStringLiteral("Blad w pliku a.csv, wiersz %1: %2").arg(line).arg(reader.errorString()));
}

void tst_Recording::readerTolerates_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("cutLine");

    const QByteArray plain = Preamble + GoodRow + "21,91,,,,,0,0,,,no reply\n";
    const QByteArray crlf = QByteArray(plain).replace("\n", "\r\n");
    const QByteArray bom = "\xEF\xBB\xBF";
    QTest::newRow("as written") << plain << 0;
    QTest::newRow("a trailing empty line") << plain + '\n' << 0;
    // The last CR has no LF after it. A blank remainder like this is not taken for a cut row, so
    // cutLine stays 0.
    QTest::newRow("trailing empty lines, the last one unended") << plain + "\n\r\n\n\r" << 0;
    QTest::newRow("CR LF line ends") << crlf << 0;
    QTest::newRow("CR LF and trailing empty lines") << crlf + "\r\n\r\n" << 0;
    QTest::newRow("a trailing line of spaces") << plain + "   \n" << 0;
    QTest::newRow("trailing blanks, the last unended") << plain + " \t\r\n\t  " << 0;
    QTest::newRow("mixed line ends") << Preamble + GoodRow + "21,91,,,,,0,0,,,no reply\r\n" << 0;
    QTest::newRow("byte order mark") << bom + plain << 0;
    QTest::newRow("all three") << bom + crlf + "\r\n" << 0;
    QTest::newRow("CR LF, last line cut") << crlf + "42,92,5000,50" << 7;
    // All the fields of the row are there, and even its CR, but without the LF the line still
    // counts as cut and is skipped.
    QTest::newRow("CR LF, cut before its LF") << crlf + GoodRow.chopped(1) + '\r' << 7;
}

// What spreadsheets and editors do to a file saved again changes nothing read.
void tst_Recording::readerTolerates()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, cutLine);

    RecordingReader reader;
    QVERIFY2(reader.parse(bytes), qPrintable(reader.errorMessage(QStringLiteral("a.csv"))));
    QCOMPARE(reader.cutLine(), cutLine);
    QCOMPARE(reader.metadata().device, QStringLiteral("/dev/pts/3"));
    QCOMPARE(reader.metadata().firmware, QStringLiteral("1.0"));
    QCOMPARE(reader.metadata().started, QStringLiteral("2026-12-22T03:15:00+01:00"));
    QCOMPARE(reader.rows().size(), 2);
    const RecordingRow &shot = reader.rows().first();
    QCOMPARE(shot.timeMs, 0);
    QVERIFY(shot.measured);
    QCOMPARE(shot.left, 5000);
    QCOMPARE(shot.position, QPointF(0, 420.75));
    const RecordingRow &lost = reader.rows().last();
    QCOMPARE(lost.timeMs, 21);
    QCOMPARE(lost.angle, 91);
    // The row has no counts, and the empty pair alone makes it an unmeasured one.
    QVERIFY(!lost.measured);
    QVERIFY(!lost.filter);
}

void tst_Recording::heldLinesAcrossPieces_data()
{
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<int>("linesAfterRows"); // to the fault's line; 0: the file is read
    QTest::addColumn<QString>("reason");

    // 100 bytes, more than the 49 that can be left of the piece, so the run of empty lines is
    // split between two reads.
    QTest::newRow("empty lines at the end") << QByteArray(100, '\n') << 0 << QString();
    QTest::newRow("CR LF empty lines at the end")
        << QByteArray("\r\n").repeated(40) << 0 << QString();
    // The fault is at the first empty line, although the reader learns that it is one only 100
    // lines later, in the next piece.
    QTest::newRow("empty lines, then a row")
        << QByteArray(100, '\n') + GoodRow << 1 << QStringLiteral("zla liczba pol: 1 zamiast 11");
    // The header after four '#' lines.
    QTest::newRow("a second recording")
        << QByteArray("# ").repeated(40) + '\n' + Preamble + GoodRow << 1
        << QStringLiteral("drugi naglowek w wierszu %1").arg(4 + rowsToAPiece() + 1 + 4);
}

// The file is read a megabyte at a time: lines held back until what follows
// says what they are may run across the pieces.
void tst_Recording::heldLinesAcrossPieces()
{
    QFETCH(QByteArray, tail);
    QFETCH(int, linesAfterRows);
    QFETCH(QString, reason);

    const qsizetype rows = rowsToAPiece();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("long.csv")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(Preamble + GoodRow.repeated(rows) + tail);
    file.close();

    RecordingReader reader;
    const bool read = reader.read(file.fileName());
    // Blank lines at the end are no fault, and the number of rows shows that none of them was
    // taken for a row either.
    if (linesAfterRows == 0) {
        QVERIFY2(read, qPrintable(reader.errorMessage(file.fileName())));
        QCOMPARE(reader.rows().size(), rows);
        return;
    }
    QVERIFY(!read);
    QCOMPARE(reader.errorLine(), 4 + rows + linesAfterRows);
    QCOMPARE(reader.errorString(), reason);
}

void tst_Recording::roundTrip()
{
    // The values sit at the edges of what the reader accepts: angles 0 and 180, counts 0 and
    // 65535, and an unmeasured row. Rows that are not plotted have to survive as well as those
    // that are.
    const QList<RecordingRow> written = {
        RecordingRow::measurement(0, 90, 5000, 5000, true),
        RecordingRow::measurement(21, 0, 1499, 1000, false),
        RecordingRow::measurement(42, 180, 4000, 6000, false),
        RecordingRow::measurement(63, 37, RAW_OUT_OF_RANGE, 5000, true),
        RecordingRow::measurement(84, 38, 65535, 0, true),
        RecordingRow::noReply(105, 39, false),
    };
    RecordingMetadata metadata;
    // Letters outside ASCII, a space and brackets check that the metadata is written and read in
    // the same encoding and taken to the end of its line.
    metadata.device = QStringLiteral("/dev/ttyUSB0 (żółw)");
    metadata.firmware = QStringLiteral("1.0");
    metadata.started = exampleStart().toString(Qt::ISODate);
    QByteArray bytes = RecordingWriter::formatHeader(metadata);
    for (const RecordingRow &row : written)
        bytes += RecordingWriter::formatRow(row);

    RecordingReader reader;
    QVERIFY2(reader.parse(bytes), qPrintable(reader.errorString()));
    QCOMPARE(reader.cutLine(), 0);
    QCOMPARE(reader.metadata().device, metadata.device);
    QCOMPARE(reader.metadata().firmware, metadata.firmware);
    QCOMPARE(reader.metadata().started, QStringLiteral("2026-12-22T03:15:00+01:00"));
    QCOMPARE(reader.rows().size(), written.size());
    for (qsizetype i = 0; i < written.size(); ++i) {
        const RecordingRow &a = written[i];
        const RecordingRow &b = reader.rows()[i];
        QCOMPARE(b.timeMs, a.timeMs);
        QCOMPARE(b.angle, a.angle);
        QCOMPARE(b.measured, a.measured);
        QCOMPARE(b.left, a.left);
        QCOMPARE(b.right, a.right);
        QCOMPARE(b.filter, a.filter);
        QCOMPARE(b.plotted, a.plotted);
        // Coordinates are written with three decimals, so rounding may move one by up to half of
        // 0.001. The other fields are whole numbers or flags and must be equal.
        QVERIFY(std::abs(b.position.x() - a.position.x()) <= 0.0005);
        QVERIFY(std::abs(b.position.y() - a.position.y()) <= 0.0005);
    }
}

// Whether the board fills its measurement replies: said from the shot that
// showed it, at the head of a recording begun after it, or at the end when
// it never did; read back with the rows' notes.
void tst_Recording::measurementRepliesLine()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Recorder recorder;
    recorder.setFolder(dir.path());
    // Nothing is written for "unchecked" while the recording runs, because a later shot may still
    // change it. The line appears at once when the value turns to true, or at end() if it never
    // does.
    recorder.setMeasurementRepliesChecked(false);
    recorder.recordMeasurement(90, 5000, 5000, true);
    recorder.setMeasurementRepliesChecked(true);
    RecordingRow rejected = RecordingRow::noReply(0, 91, true);
    rejected.addNote(QStringLiteral("unexpected status 0x1A"));
    recorder.record(rejected);
    const QString shown = recorder.currentFile();
    recorder.end();
    QList<QByteArray> lines = linesOf(shown);
    // mid(4) skips the head. The last row is compared with itself, as its time varies; what is
    // checked is that three lines follow the head, in this order, and that end() added none.
    QCOMPARE(lines.mid(4), (QList<QByteArray>{"0,90,5000,5000,425.000,425.000,1,1,0.000,425.000,",
                                              "# measurement replies checked", lines.last()}));
    RecordingReader reader;
    // Other '#' lines after the header are faults, see readerFaults; this one is accepted between
    // rows and gives no row of its own.
    QVERIFY2(reader.read(shown), qPrintable(reader.errorString()));
    QCOMPARE(reader.measurementReplies(), QStringLiteral("checked"));
    QCOMPARE(reader.rows().size(), 2);
    QVERIFY(!reader.rows().last().measured);
    // In the file the field begins with "no reply; ", as formatRow_data shows. The reader turns
    // that part into the row's state and keeps the rest as the note.
    QCOMPARE(reader.rows().last().note, QStringLiteral("unexpected status 0x1A"));

    recorder.recordNoReply(92, true);
    const QString begunChecked = recorder.currentFile();
    recorder.end();
    // The value was already true when this recording began, so the line stands at index 4,
    // directly after the header and before the first row.
    QCOMPARE(linesOf(begunChecked).at(4), QByteArray("# measurement replies checked"));

    recorder.setMeasurementRepliesChecked(false);
    // The counts arrived, but the value stays false unless it is set: recording a measurement does
    // not itself turn it to checked.
    RecordingRow unacknowledged = RecordingRow::measurement(0, 92, 5000, 5000, true);
    unacknowledged.markServoNotAcknowledged();
    recorder.record(unacknowledged);
    const QString never = recorder.currentFile();
    recorder.end();
    QCOMPARE(linesOf(never).last(), QByteArray("# measurement replies unchecked"));
    QVERIFY2(reader.read(never), qPrintable(reader.errorString()));
    QCOMPARE(reader.measurementReplies(), QStringLiteral("unchecked"));
    // The state is recovered from the note's text, so the writer and the reader must agree on the
    // wording.
    QVERIFY(reader.rows().first().servoNotAcknowledged());
    QVERIFY(!reader.rows().first().plotted);
}

// A crash while writing leaves the last row without its line end; anything
// from none of it to all but the '\n' is skipped, and the rest opens.
void tst_Recording::cutLastLineIsSkipped()
{
    const QByteArray whole = Preamble + GoodRow + GoodRow;
    // A cut of 1 takes just the '\n' and a cut of 49 leaves a single byte of the 50. A cut of 50
    // is left out, since the file would then end in a complete line and nothing would be cut.
    for (qsizetype cut = 1; cut < GoodRow.size(); ++cut) {
        RecordingReader reader;
        QVERIFY2(reader.parse(whole.chopped(cut)), qPrintable(reader.errorString()));
        QCOMPARE(reader.rows().size(), 1);
        QCOMPARE(reader.cutLine(), 6);
        QCOMPARE(reader.cutNote(),
                 QStringLiteral("Ostatni wiersz 6 urwany (brak konca wiersza), pominiety"));
    }
    // The uncut file is the counterpart: both rows are read and there is no note.
    RecordingReader reader;
    QVERIFY(reader.parse(whole));
    QCOMPARE(reader.rows().size(), 2);
    QCOMPARE(reader.cutLine(), 0);
    QVERIFY(reader.cutNote().isEmpty());
}

void tst_Recording::fileFaults_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing") << "missing.csv"
                             << "nie mozna odczytac pliku (No such file or directory)";
    // Just the start of the message is given; the system's reason in brackets is left open.
    QTest::newRow("a folder") << "folder.csv"
                              << "nie mozna odczytac pliku";
    QTest::newRow("larger than 1 GiB") << "huge.csv"
                                       << "plik wiekszy niz 1 GiB";
}

void tst_Recording::fileFaults()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.csv")));
    // Sparse: no disk space is taken.
    QFile huge(dir.filePath(QStringLiteral("huge.csv")));
    // The file begins as a proper recording and is one byte over the limit, so its size has to be
    // what the reader refuses.
    QVERIFY(huge.open(QIODevice::WriteOnly));
    huge.write(Preamble);
    QVERIFY(huge.resize(RecordingReader::MaxFileSize + 1));
    huge.close();

    RecordingReader reader;
    QVERIFY(!reader.read(dir.filePath(name)));
    QCOMPARE(reader.errorLine(), 0);
    QVERIFY2(reader.errorString().startsWith(reason), qPrintable(reader.errorString()));
    QCOMPARE(reader.errorMessage(name),
             QStringLiteral("Blad w pliku %1: %2").arg(name, reader.errorString()));

    // The same reader is used again after its failure, to show that an earlier error does not stay
    // with it.
    QFile good(dir.filePath(QStringLiteral("good.csv")));
    QVERIFY(good.open(QIODevice::WriteOnly));
    good.write(Preamble + GoodRow);
    good.close();
    QVERIFY(reader.read(good.fileName()));
    QCOMPARE(reader.rows().size(), 1);
}

// Provides main() with the application object that qWait needs for its event loop. The class is
// declared in a .cpp, so its moc output has to be included after it here.
QTEST_MAIN(tst_Recording)
#include "tst_recording.moc"
