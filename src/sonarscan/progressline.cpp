// SPDX-License-Identifier: MIT
#include "progressline.h"

#include <cstdio>
#include <unistd.h>

ProgressLine::ProgressLine(int totalShots, bool wanted)
    : total(totalShots), shown(wanted && ::isatty(STDERR_FILENO))
{
}

void ProgressLine::start()
{
    // Must run before the first update, which reads the elapsed time from this clock.
    clock.start();
}

void ProgressLine::update(int shotsDone)
{
    // drawn then stays false, so clear and finish print nothing either.
    if (!shown)
        return;
    // Back to the line's start and erase to its end: a shorter text leaves nothing behind.
    std::fprintf(stderr, "\r\033[K%s", qPrintable(format(shotsDone, total, clock.elapsed())));
    std::fflush(stderr);
    drawn = true;
}

void ProgressLine::clear()
{
    if (!drawn)
        return;
    std::fputs("\r\033[K", stderr);
    drawn = false;
}

void ProgressLine::finish()
{
    if (!drawn)
        return;
    std::fputc('\n', stderr);
    drawn = false;
}

QString ProgressLine::format(int shotsDone, int totalShots, qint64 elapsedMs)
{
    // Assumes the remaining shots take as long on average as those done: 10 of 40 in 5000 ms
    // leaves 5000 * 30 / 10 = 15000 ms. Before the first shot there is no average, and the guard
    // avoids dividing by zero.
    const qint64 restMs =
        shotsDone > 0 ? elapsedMs * (totalShots - shotsDone) / shotsDone : qint64(0);
    return tr("sonarscan: %1/%2 strzalow, %3 %, uplynelo %4 s, zostalo %5 s")
        .arg(shotsDone)
        .arg(totalShots)
        .arg(totalShots > 0 ? 100 * shotsDone / totalShots : 100)
        .arg(elapsedMs / 1000.0, 0, 'f', 1)
        .arg(restMs / 1000.0, 0, 'f', 1);
}
