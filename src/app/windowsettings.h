// SPDX-License-Identifier: MIT
#ifndef WINDOWSETTINGS_H
#define WINDOWSETTINGS_H

#include <QString>

class MainWindowImpl;
class QSettings;

// What the program remembers between runs: "siatka", "ograniczenie roznicy",
// "widziany zakres kata" with the sector's width, the echoes' persistence and
// colours, the pings per shot, the last device, the window's place and size
// with the width of its control column, the replay speed, the servo's offset
// and reversal, the guard zone, and the recordings of "Ostatnie nagrania".
// What was never stored stays as a new window has it.
class WindowSettings
{
public:
    explicit WindowSettings(QSettings *settings);

    void restore(MainWindowImpl *window) const;
    void save(const MainWindowImpl *window) const;
    // The device to open at start, "demo" for the emulated board; empty for none.
    QString lastDevice() const;

private:
    QSettings *settings;
};

#endif // WINDOWSETTINGS_H
