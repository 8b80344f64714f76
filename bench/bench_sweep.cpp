// SPDX-License-Identifier: MIT
// Wall time of a complete 180-degree sweep series against an emulated board
// that answers at once, beside the floor set by the 20 ms shot interval, and
// the same series with many echoes already on the sonar view.
#include "boardemulator.h"
#include "mainwindowimpl.h"
#include "series.h"

#include <QApplication>
#include <QTest>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int Shots = 361;
constexpr double FloorMs = Shots * 20.0;
constexpr int EmptyRuns = 3;

// Echoes spread over every servo angle, as a long session gathers them.
void fillView(rysowanie *view, int count)
{
    for (int i = 0; i < count; ++i) {
        view->setAngle(i % 181);
        view->setPoint(3000 + i % 2000, 3000 + (i * 7) % 400);
    }
    QCoreApplication::processEvents();
}

void report(const char *what, double ms, const char *base, double ratio, double goal)
{
    std::printf("%-34s %9.1f ms   %-22s ratio %.3f   goal <= %.2f  %s\n", what, ms, base, ratio,
                goal, ratio <= goal ? "met" : "MISSED");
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
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    window.choosePort(board.portName());

    runSeries(window); // warm-up
    // The fastest of a few: the floor is what the window can reach, and a
    // slower series measures the machine's other load.
    double empty = 0;
    for (int run = 0; run < EmptyRuns; ++run) {
        window.widget->wyczysc();
        const double ms = runSeries(window);
        empty = run == 0 ? ms : std::min(empty, ms);
    }
    window.widget->wyczysc();
    window.ograniczenie->setChecked(false); // keep every echo
    fillView(window.widget, 100000);
    const int stored = window.widget->storedPoints().size();
    const double full = runSeries(window);

    report("180-degree series, empty view, best of 3", empty, "floor 361 x 20 ms", empty / FloorMs,
           1.03);
    char label[64];
    std::snprintf(label, sizeof label, "same, %d points stored", stored);
    report(label, full, "empty-view series", full / empty, 1.05);
    return 0;
}
