// SPDX-License-Identifier: MIT
// One whole sonarscan process as a script starts it, for the benchmarks that
// time it: its output to /dev/null, its wall time and, from wait4, its own
// peak resident size.
#ifndef SONARSCANRUN_H
#define SONARSCANRUN_H

#include <QByteArrayList>
#include <QElapsedTimer>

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

struct ScanRun
{
    bool ok = false; // ran and exited 0
    double wallMs = 0;
    long peakKiB = 0;
};

// `bench` names the benchmark in what it prints on a failure.
inline ScanRun runSonarscan(const char *bench, const QByteArrayList &arguments)
{
    ScanRun run;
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
        std::fprintf(stderr, "%s: %s: %s\n", bench, argv[0], std::strerror(spawned));
        return run;
    }
    int status = 0;
    struct rusage usage = {};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    run.wallMs = clock.nsecsElapsed() / 1e6;
    run.peakKiB = usage.ru_maxrss;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!run.ok)
        std::fprintf(stderr, "%s: sonarscan %s ended with status %d\n", bench,
                     arguments.join(' ').constData(), status);
    return run;
}

#endif // SONARSCANRUN_H
