// SPDX-License-Identifier: MIT
#ifndef SERIES_H
#define SERIES_H

#include "mainwindowimpl.h"

#include <QCoreApplication>
#include <QElapsedTimer>

// Wall time of one whole "Seria" in the window, from the click to the
// controls coming back, in milliseconds.
inline double runSeries(MainWindowImpl &window)
{
    QElapsedTimer clock;
    clock.start();
    window.pomiar_seria->click();
    while (!window.pomiar_seria->isEnabled())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return clock.nsecsElapsed() / 1e6;
}

#endif // SERIES_H
