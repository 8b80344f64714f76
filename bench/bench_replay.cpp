// SPDX-License-Identifier: MIT
// Replaying a long recording in the window: a seek to a shot, painted; one
// step forward or back, painted; and play at the fastest speed to the end.
#include "mainwindowimpl.h"
#include "replayplayer.h"
#include "replaytimeline.h"
#include "sweeprecording.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr qint64 Rows = 100000;
constexpr int Seeks = 40;
constexpr int Steps = 200;

// The verdict is only printed: a missed goal leaves the exit status at 0, so a caller has to read
// the output.
void report(const char *what, double value, const char *unit, const char *goal, bool met)
{
    std::printf("%-46s %10.3f %-3s goal %-12s %s\n", what, value, unit, goal,
                met ? "met" : "MISSED");
}

// From the call to the painted view, in milliseconds.
template <typename Move> double paintedMs(MainWindowImpl &window, Move move)
{
    QElapsedTimer clock;
    clock.start();
    move();
    // repaint() paints before it returns, where update() would only queue the work and let it fall
    // outside the clock.
    window.widget->repaint();
    return clock.nsecsElapsed() / 1e6;
}

// Needs at least one sample, since an empty vector would have its end iterator dereferenced.
double worst(const std::vector<double> &times)
{
    return *std::max_element(times.begin(), times.end());
}

// Takes a copy, so sorting leaves the caller's samples in order. With an even count it picks the
// upper middle one: index 20 of 40.
double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Declared before the window, so it is destroyed after it and the recording's directory
    // outlasts its reader.
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString fileName = dir.filePath(QStringLiteral("long.csv"));
    if (writeSweepRecording(fileName, Rows) < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(fileName));
        return 1;
    }
    MainWindowImpl window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window) || !window.openRecording(fileName))
        return 1;
    // An untimed paint first, so that the first seek is not charged for it.
    window.widget->repaint();
    ReplayTimeline *timeline = window.replayPlayer()->timeline();
    std::printf("%lld rows, %lld points at the last shot\n", static_cast<long long>(Rows),
                static_cast<long long>(window.widget->storedPoints().size()));

    // Far apart and either way, the first and the last shot among them.
    QRandomGenerator random(18);
    std::vector<double> seeks;
    for (int i = 0; i < Seeks; ++i) {
        // bounded() leaves out its upper limit, hence the + 1: random shots run from 1 to 100000.
        const int shot = i == 0 ? 1 : i == 1 ? int(Rows) : int(random.bounded(1, int(Rows) + 1));
        seeks.push_back(paintedMs(window, [&] { timeline->seek(shot); }));
    }
    report("seek to a shot, painted (worst)", worst(seeks), "ms", "<= 50", worst(seeks) <= 50);
    std::printf("  median %.3f ms\n", median(seeks));

    std::vector<double> forward, back;
    for (int i = 0; i < Steps; ++i) {
        // Draws 2 to 99999, so the step forward always has a shot to reach; the step back then
        // returns to the drawn one.
        timeline->seek(int(random.bounded(2, int(Rows))));
        // Paints the seek outside the clock, leaving only the step's own cost in the sample.
        window.widget->repaint();
        forward.push_back(paintedMs(window, [&] { timeline->step(1); }));
        back.push_back(paintedMs(window, [&] { timeline->step(-1); }));
    }
    report("step forward, painted (worst)", worst(forward), "ms", "<= 5", worst(forward) <= 5);
    report("step back, painted (worst)", worst(back), "ms", "<= 5", worst(back) <= 5);
    std::printf("  median %.3f ms forward, %.3f ms back\n", median(forward), median(back));

    timeline->setSpeed(ReplayTimeline::Fastest);
    timeline->seek(1);
    int paints = 0;
    QElapsedTimer clock;
    clock.start();
    timeline->play();
    // Playback needs the event loop turning; the 60 s limit ends the wait if it never finishes.
    while (timeline->isPlaying() && clock.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        ++paints;
    }
    const double played = clock.nsecsElapsed() / 1e9;
    // Time alone is not enough: play that stopped short of the last shot counts as missed, however
    // quick.
    report("play as fast as it can, first to last shot", played, "s", "<= 2",
           played <= 2 && timeline->shot() == timeline->count());
    return 0;
}
