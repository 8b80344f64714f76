// SPDX-License-Identifier: MIT
#ifndef LINKRIG_H
#define LINKRIG_H

#include "boardemulator.h"
#include "mainwindowimpl.h"

#include <QStringList>
#include <QTest>

// Helpers for tests that drive the window against an emulated board.
namespace rig {

inline QStringList logLines(const MainWindowImpl &window)
{
    return window.textEdit->toPlainText().split(QLatin1Char('\n'));
}

inline QString status(const MainWindowImpl &window)
{
    return window.statusbar->currentMessage();
}

// Chooses the board in the port list, as a user picks a device.
inline void choose(MainWindowImpl &window, const BoardEmulator &board)
{
    window.choosePort(board.portName());
}

// A sweep of `width` degrees from "Seria", set up as a user does; true once
// it has ended within the time.
inline bool sweep(MainWindowImpl &window, int width, int timeoutMs)
{
    window.ograniczenie_serwa->setChecked(true);
    window.obszar->setValue(width);
    window.pomiar_seria->click();
    return QTest::qWaitFor([&window] { return window.pomiar_seria->isEnabled(); }, timeoutMs);
}

} // namespace rig

#endif // LINKRIG_H
