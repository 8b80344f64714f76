// SPDX-License-Identifier: MIT
// A 180 degree sweep of sonarscan over the network beside the same sweep on
// the pseudo-terminal itself, in one run: through Debian's ser2net raw and as
// RFC 2217, and through sonarboard's own --listen. The time is the sweep's,
// from its first shot to its last (the recording's last time_ms), so that
// connecting and the handshake are left out. Loopback adds almost nothing.
#include "boardprocess.h"
#include "ser2netprocess.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <map>

namespace {

constexpr double Goal = 1.02;
constexpr int Rounds = 3;

// The sweep's duration in ms, or -1 when the scan failed.
double sweepMs(const QString &device, const QString &csv)
{
    QProcess scan;
    scan.start(QStringLiteral(SONARSCAN),
               {"--port", device, "--width", "180", "--quiet", "--csv", csv});
    if (!scan.waitForFinished(120000) || scan.exitCode() != 0) {
        std::fprintf(stderr, "bench_network: sonarscan on %s: %s\n", qPrintable(device),
                     scan.readAllStandardError().constData());
        return -1;
    }
    QFile file(csv);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    QByteArray last;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (!line.isEmpty() && line.at(0) >= '0' && line.at(0) <= '9')
            last = line;
    }
    return last.left(last.indexOf(',')).toDouble();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    BoardProcess board(QStringLiteral(SONARBOARD));
    const QString terminal = board.start({"--listen", "0"});
    static const QRegularExpression listening(QStringLiteral("listening (tcp://\\S+)"));
    QRegularExpressionMatch match;
    while (!terminal.isEmpty() && !(match = listening.match(board.output())).hasMatch() &&
           board.process.waitForReadyRead(10000)) {
    }
    Ser2netProcess raw;
    Ser2netProcess telnet;
    const std::pair<const char *, QString> forms[] = {
        {"pseudo-terminal", terminal},
        {"ser2net raw (tcp://)", raw.start(terminal, Ser2netProcess::Mode::Raw)},
        {"ser2net RFC 2217 (rfc2217://)", telnet.start(terminal, Ser2netProcess::Mode::Rfc2217)},
        {"sonarboard --listen (tcp://)", match.captured(1)},
    };
    std::map<QString, double> best;
    for (int round = 0; round < Rounds; ++round) {
        for (const auto &[name, device] : forms) {
            const double ms = device.isEmpty() ? -1 : sweepMs(device, dir.filePath("sweep.csv"));
            if (ms < 0) {
                std::fprintf(stderr, "bench_network: %s did not sweep\n", name);
                return 1;
            }
            if (!best.count(name) || ms < best[name])
                best[name] = ms;
        }
    }
    const double floor = best[forms[0].first];
    bool met = true;
    std::printf("180 degree sweep, 361 shots, fastest of %d rounds:\n", Rounds);
    for (const auto &[name, device] : forms) {
        const double ratio = best[name] / floor;
        const bool here = name == forms[0].first || ratio <= Goal;
        met = met && here;
        std::printf("  %-32s %8.1f ms   ratio %.3f   goal <= %.2f  %s\n", name, best[name], ratio,
                    Goal,
                    name == forms[0].first ? "(reference)"
                    : here                 ? "met"
                                           : "MISSED");
    }
    return met ? 0 : 1;
}
