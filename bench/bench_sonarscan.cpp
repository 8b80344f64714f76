// SPDX-License-Identifier: MIT
// Wall time of a whole `sonarscan --demo --sweep` process, start-up, demo
// board and handshake included, beside the floor of 361 shots 20 ms apart;
// and the process's peak memory. The same with the CSV on a pipe's end and
// the image written, as a script would run it.
#include "sonarscanrun.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int Shots = 361;
constexpr double FloorMs = Shots * 20.0;
constexpr double Goal = 1.03;
constexpr int Runs = 3;

// The fastest of a few runs: the floor is what the program can reach, and a
// slower run measures the machine's other load.
// A goal of 0: the figure is reported beside the goal of the plain sweep.
bool report(const char *what, const QByteArrayList &arguments, double goal)
{
    ScanRun best;
    for (int i = 0; i < Runs; ++i) {
        const ScanRun run = runSonarscan("bench_sonarscan", arguments);
        if (!run.ok)
            return false;
        if (i == 0 || run.wallMs < best.wallMs)
            best.wallMs = run.wallMs;
        best.peakKiB = std::max(best.peakKiB, run.peakKiB);
    }
    const double ratio = best.wallMs / FloorMs;
    const QByteArray verdict = goal == 0
                                   ? QByteArray("goal (reported)    ")
                                   : QByteArray("goal <= ") + QByteArray::number(goal, 'f', 2) +
                                         (ratio <= goal ? "  met   " : "  MISSED");
    std::printf("%-40s %8.1f ms   floor %6.0f ms   ratio %.3f   %s   peak memory %.1f MiB\n", what,
                best.wallMs, FloorMs, ratio, verdict.constData(), best.peakKiB / 1024.0);
    return true;
}

} // namespace

int main()
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QByteArray png = QFile::encodeName(dir.filePath(QStringLiteral("scan.png")));
    const bool ok =
        report("sonarscan --demo --sweep", {"--demo", "--sweep"}, Goal) &&
        report("sonarscan --demo --csv - --png FILE", {"--demo", "--csv", "-", "--png", png}, 0);
    return ok ? 0 : 1;
}
