// SPDX-License-Identifier: MIT
// What tracing the line costs a sweep: a whole `sonarscan --demo` sweep with
// --trace into a file, against the same sweep without, runs taken in turn so
// that the machine's load falls on both alike. The sweep at the window's pace
// carries the goal; with no pause between shots the trace's share is larger,
// and is shown beside it.
#include "sonarscanrun.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int Runs = 5;
constexpr double Goal = 1.01;

// Wall time of one process; negative when it failed.
double runOnce(const QByteArrayList &arguments)
{
    const ScanRun run = runSonarscan("bench_trace", arguments);
    return run.ok ? run.wallMs : -1;
}

// The fastest of a few runs each, the traced and the plain one in turn.
bool report(const char *what, const QByteArrayList &arguments, const QByteArray &trace, double goal)
{
    double plain = 0;
    double traced = 0;
    qint64 lines = 0;
    for (int i = 0; i < Runs; ++i) {
        const double withTrace = runOnce(arguments + QByteArrayList{"--trace", trace});
        const double without = runOnce(arguments);
        if (withTrace < 0 || without < 0)
            return false;
        traced = i == 0 ? withTrace : std::min(traced, withTrace);
        plain = i == 0 ? without : std::min(plain, without);
        QFile file(QFile::decodeName(trace));
        lines = file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : 0;
    }
    const double ratio = traced / plain;
    const QByteArray verdict = goal == 0
                                   ? QByteArray("goal (reported)")
                                   : QByteArray("goal <= ") + QByteArray::number(goal, 'f', 2) +
                                         (ratio <= goal ? "  met" : "  MISSED");
    std::printf("%-36s traced %8.1f ms   plain %8.1f ms   %6lld lines   ratio %.3f   %s\n", what,
                traced, plain, static_cast<long long>(lines), ratio, verdict.constData());
    return true;
}

} // namespace

int main()
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QByteArray trace = QFile::encodeName(dir.filePath(QStringLiteral("trace.txt")));
    const bool ok =
        report("sonarscan --demo --sweep", {"--demo", "--sweep", "--quiet"}, trace, Goal) &&
        report("same, --interval 0", {"--demo", "--sweep", "--quiet", "--interval", "0"}, trace, 0);
    return ok ? 0 : 1;
}
