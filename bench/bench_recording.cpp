// SPDX-License-Identifier: MIT
// Reading recordings back: a file of sweeps of the demo room, made here, read
// whole from disk and parsed; and the cost of writing a row.
#include "recordingreader.h"
#include "sweeprecording.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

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
    // A missed goal only prints MISSED; the exit status is 1 only when a file cannot be written or
    // read back whole.
    for (const qint64 rows : {qint64(100000), qint64(1000000)}) {
        const QString fileName = dir.filePath(QStringLiteral("%1.csv").arg(rows));
        // Seconds spent writing, or a negative value on failure.
        const double written = writeSweepRecording(fileName, rows);
        if (written < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(fileName));
            return 1;
        }
        RecordingReader reader;
        QElapsedTimer clock;
        clock.start();
        const bool ok = reader.read(fileName);
        const double read = clock.nsecsElapsed() / 1e9;
        // A short read must stop the run, since the figures below divide by the full number of
        // rows.
        if (!ok || reader.rows().size() != rows) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(reader.errorMessage(fileName)));
            return 1;
        }
        std::printf("%lld rows, %.1f MB\n", static_cast<long long>(rows),
                    QFile(fileName).size() / 1e6);
        // The 500 ms goal binds only the 100000-row file; for the larger one the condition is true
        // whatever the time.
        report("  read and parse the file", read * 1e3, "ms",
               rows == 100000 ? "<= 500 ms" : "(reported)", rows != 100000 || read <= 0.5);
        // This goal holds for both sizes and is the stricter one: 1000 ns a row allows 100000 rows
        // only 100 ms. A read of 0.08 s gives 800 ns.
        report("  per row", read / rows * 1e9, "ns", "<= 1000 ns", read / rows <= 1e-6);
        report("  write, per row (one write(2) each)", written / rows * 1e9, "ns", "(reported)",
               true);
        // Removed before the next round, so that the two files never take up disk space together.
        QFile::remove(fileName);
    }
    return 0;
}
