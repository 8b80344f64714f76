// SPDX-License-Identifier: MIT
// Opening a very large recording in the window: how long it takes, the
// longest time the event loop waits meanwhile, and the memory it takes at its
// peak, per row. The number of rows is the first argument (default 1000000).
#include "mainwindowimpl.h"
#include "recordingwriter.h"
#include "scene.h"
#include "sweeprecording.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>

namespace {

void report(const char *what, double value, const char *unit, const char *goal, bool met)
{
    std::printf("%-46s %10.3f %-3s goal %-12s %s\n", what, value, unit, goal,
                met ? "met" : "MISSED");
}

// Row by row in large writes, without holding the rows, so that the memory
// measured afterwards is the open's.
bool writeRecording(const QString &fileName, qint64 rows)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const Scene room = Scene::defaultRoom();
    QByteArray bytes =
        RecordingWriter::formatHeader({QStringLiteral("/dev/pts/0"), QStringLiteral("1.0"),
                                       QStringLiteral("2026-12-22T03:15:00+01:00")});
    for (qint64 i = 0; i < rows; ++i) {
        bytes += RecordingWriter::formatRow(sweepRow(room, i));
        if (bytes.size() > (1 << 20) || i + 1 == rows) {
            if (file.write(bytes) != bytes.size())
                return false;
            bytes.clear();
        }
    }
    return true;
}

// The kernel's high-water mark of this process's resident memory, and the
// memory now, in bytes; writing 5 to clear_refs starts the mark afresh.
qint64 statusBytes(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

bool resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const qint64 rows = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1000000;
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("large.csv"));
    if (!dir.isValid() || rows <= 0 || !writeRecording(fileName, rows)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(fileName));
        return 1;
    }
    MainWindowImpl window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    QCoreApplication::processEvents();

    // A tick every 5 ms: the longest wait between two is the longest time
    // the window did not react.
    QElapsedTimer sinceTick;
    qint64 longestGapNs = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGapNs = qMax(longestGapNs, sinceTick.nsecsElapsed());
        sinceTick.start();
    });

    const qint64 before = statusBytes("VmRSS:");
    const bool peakKnown = resetPeak();
    QElapsedTimer clock;
    clock.start();
    sinceTick.start();
    ticker.start(5);
    const bool opened = window.openRecording(fileName);
    window.widget->repaint();
    const double seconds = clock.nsecsElapsed() / 1e9;
    longestGapNs = qMax(longestGapNs, sinceTick.nsecsElapsed());
    ticker.stop();
    const qint64 peak = statusBytes("VmHWM:");
    if (!opened)
        return 1;

    std::printf("%lld rows, %.0f MB file, %lld points\n", static_cast<long long>(rows),
                QFileInfo(fileName).size() / 1e6,
                static_cast<long long>(window.widget->storedPoints().size()));
    report("open, action to first paint", seconds, "s", "(reported)", true);
    report("longest wait of the event loop", longestGapNs / 1e6, "ms", "<= 100",
           longestGapNs <= 100'000'000);
    if (peakKnown && before > 0 && peak > 0) {
        const double perRow = double(peak - before) / rows;
        report("peak memory of the open, per row", perRow, "B", "<= 300", perRow <= 300);
    } else {
        std::printf("peak memory: not known on this system\n");
    }
    return 0;
}
