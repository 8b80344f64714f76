// SPDX-License-Identifier: MIT
// Wall time of a whole `sonarscan --demo --sweep` process, start-up, demo
// board and handshake included, beside the floor of 361 shots 20 ms apart;
// and the process's peak memory. The same with the CSV on a pipe's end and
// the image written, as a script would run it.
#include <QByteArrayList>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

constexpr int Shots = 361;
constexpr double FloorMs = Shots * 20.0;
constexpr double Goal = 1.03;
constexpr int Runs = 3;

struct Outcome
{
    bool ok = false;
    double wallMs = 0;
    long peakKiB = 0;
};

// One process, its output to /dev/null; wait4 gives its own peak resident size.
Outcome runOnce(const QByteArrayList &arguments)
{
    Outcome outcome;
    QByteArrayList words = {QByteArrayLiteral(SONARSCAN)};
    words += arguments;
    std::vector<char *> argv;
    for (QByteArray &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    QElapsedTimer clock;
    clock.start();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) {
        std::fprintf(stderr, "bench_sonarscan: %s: %s\n", argv[0], std::strerror(spawned));
        return outcome;
    }
    int status = 0;
    struct rusage usage = {};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    outcome.wallMs = clock.nsecsElapsed() / 1e6;
    outcome.peakKiB = usage.ru_maxrss;
    outcome.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!outcome.ok)
        std::fprintf(stderr, "bench_sonarscan: sonarscan %s ended with status %d\n",
                     arguments.join(' ').constData(), status);
    return outcome;
}

// The fastest of a few runs: the floor is what the program can reach, and a
// slower run measures the machine's other load.
// A goal of 0: the figure is reported beside the goal of the plain sweep.
bool report(const char *what, const QByteArrayList &arguments, double goal)
{
    Outcome best;
    for (int i = 0; i < Runs; ++i) {
        const Outcome run = runOnce(arguments);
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
