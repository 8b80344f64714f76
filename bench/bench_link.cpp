// SPDX-License-Identifier: MIT
// Time of one acknowledged servo exchange with the board, through the window's
// own serial code, against an emulated board on a pseudo-terminal.
#include "boardemulator.h"
#include "mainwindowimpl.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Milliseconds taken by one dial change, which is one servo exchange.
double timeServoMove(MainWindowImpl &window, int angle)
{
    QElapsedTimer clock;
    clock.start();
    // QDial signals only a changed value, so a call with the angle already set would time no
    // exchange; callers must alternate angles.
    window.dial_kat->setValue(angle);
    return clock.nsecsElapsed() / 1e6;
}

void report(const char *what, double value, const char *goal, bool met)
{
    std::printf("%-44s %9.3f ms   goal %-12s %s\n", what, value, goal, met ? "met" : "MISSED");
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    BoardEmulator board;
    if (!board.start()) {
        std::fprintf(stderr, "emulator: %s\n", qPrintable(board.errorString()));
        return 1;
    }
    MainWindowImpl window;
    window.choosePort(board.portName());

    constexpr int Exchanges = 1000;
    std::vector<double> times;
    times.reserve(Exchanges);
    for (int i = 0; i < Exchanges; ++i)
        times.push_back(timeServoMove(window, i % 2 ? 80 : 100));
    // Sorting puts the median at index 500 of 1000, the upper of the two middle values, and the
    // slowest exchange last.
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    const double worst = times.back();
    // One request beyond the 1000 timed moves is expected from before the loop. The count has to
    // be taken here, because the moves against the silent board below could add to it.
    const bool allAcknowledged = board.requests().size() == Exchanges + 1;

    // The timed loop ended on 80 (i = 999), so the first silent move, to 100, is again a real
    // change.
    board.setFault(BoardEmulator::Fault::Silent);
    double silent = 0;
    for (int i = 0; i < 3; ++i)
        silent = std::max(silent, timeServoMove(window, i % 2 ? 80 : 100));

    std::printf("servo exchange, %d runs against a board answering at once%s\n", Exchanges,
                allAcknowledged ? "" : " (some requests were repeated)");
    report("median", median, "< 1 ms", median < 1.0);
    report("worst", worst, "(reported)", true);
    // 20 x 30 ms gives 600 ms; the goal leaves 50 ms over that for overhead.
    report("silent board, worst of 3 (bound 20 x 30 ms)", silent, "<= 650 ms", silent <= 650);
    std::printf("silent / bound of 600 ms: %.3f\n", silent / 600.0);
    return 0;
}
