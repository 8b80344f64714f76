// Reading recordings back: a file of sweeps of the demo room, made here, read
// whole from disk and parsed; and the cost of writing a row.
#include "recordingreader.h"
#include "recordingwriter.h"
#include "scene.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Back and forth across 0..180, one row per degree, as "Seria" takes them.
RecordingRow sweepRow(const Scene &room, qint64 i)
{
    const int step = int(i % 360);
    const int angle = step <= 180 ? step : 360 - step;
    if (i % 97 == 0)
        return RecordingRow::noReply(i * 21, angle, true);
    const auto [left, right] = room.ranges(angle);
    return RecordingRow::measurement(i * 21, angle, left, right, true);
}

// Seconds to write the rows one write(2) each, as the recorder does.
double writeRecording(const QString &fileName, qint64 rows)
{
    const Scene room = Scene::defaultRoom();
    const int fd = ::open(QFile::encodeName(fileName).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return -1;
    RecordingWriter writer(fd);
    RecordingMetadata metadata{QStringLiteral("/dev/pts/0"), QStringLiteral("1.0"),
                               QStringLiteral("2026-12-22T03:15:00+01:00")};
    QList<RecordingRow> prepared;
    prepared.reserve(rows);
    for (qint64 i = 0; i < rows; ++i)
        prepared.append(sweepRow(room, i));
    QElapsedTimer clock;
    clock.start();
    bool ok = writer.writeHeader(metadata);
    for (const RecordingRow &row : prepared)
        ok = ok && writer.writeRow(row);
    const double seconds = clock.nsecsElapsed() / 1e9;
    ::close(fd);
    return ok ? seconds : -1;
}

void report(const char *what, double value, const char *unit, const char *goal, bool met)
{
    std::printf("%-40s %10.3f %-3s goal %-10s %s\n", what, value, unit, goal,
                met ? "met" : "MISSED");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    for (const qint64 rows : {qint64(100000), qint64(1000000)}) {
        const QString fileName = dir.filePath(QStringLiteral("%1.csv").arg(rows));
        const double written = writeRecording(fileName, rows);
        if (written < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(fileName));
            return 1;
        }
        RecordingReader reader;
        QElapsedTimer clock;
        clock.start();
        const bool ok = reader.read(fileName);
        const double read = clock.nsecsElapsed() / 1e9;
        if (!ok || reader.rows().size() != rows) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(reader.errorMessage(fileName)));
            return 1;
        }
        std::printf("%lld rows, %.1f MB\n", static_cast<long long>(rows),
                    QFile(fileName).size() / 1e6);
        report("  read and parse the file", read * 1e3, "ms",
               rows == 100000 ? "<= 500 ms" : "(reported)", rows != 100000 || read <= 0.5);
        report("  per row", read / rows * 1e9, "ns", "<= 1000 ns", read / rows <= 1e-6);
        report("  write, per row (one write(2) each)", written / rows * 1e9, "ns", "(reported)",
               true);
        QFile::remove(fileName);
    }
    return 0;
}
