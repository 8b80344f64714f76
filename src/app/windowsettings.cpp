// SPDX-License-Identifier: MIT
#include "windowsettings.h"

#include "calibrationactions.h"
#include "mainwindowimpl.h"
#include "replayplayer.h"
#include "replaytimeline.h"

#include <QSettings>

namespace {

const QString Grid = QStringLiteral("view/grid");
const QString DifferenceLimit = QStringLiteral("view/differenceLimit");
const QString Sector = QStringLiteral("view/sector");
const QString SectorWidth = QStringLiteral("view/sectorWidth");
const QString Device = QStringLiteral("port/lastDevice");
const QString Geometry = QStringLiteral("window/geometry");
const QString Pings = QStringLiteral("measure/pingsPerShot");
const QString ReplaySpeed = QStringLiteral("replay/speed");
const QString ServoOffset = QStringLiteral("measure/servoOffset");
const QString ServoReversed = QStringLiteral("measure/servoReversed");

} // namespace

WindowSettings::WindowSettings(QSettings *store) : settings(store) {}

void WindowSettings::restore(MainWindowImpl *window) const
{
    MainWindowImpl::ViewOptions view = window->viewOptions();
    view.sectorWidth = settings->value(SectorWidth, view.sectorWidth).toInt();
    view.sector = settings->value(Sector, view.sector).toBool();
    view.grid = settings->value(Grid, view.grid).toBool();
    view.differenceLimit = settings->value(DifferenceLimit, view.differenceLimit).toBool();
    window->setViewOptions(view);
    // A count the menu does not offer leaves the menu's default.
    if (settings->contains(Pings))
        window->setPingsPerShot(settings->value(Pings).toInt());
    Calibration mounting;
    mounting.servoOffset = qBound(-180, settings->value(ServoOffset, 0).toInt(), 180);
    mounting.reversed = settings->value(ServoReversed, false).toBool();
    window->calibrationActions()->setCalibration(mounting);
    if (settings->contains(Geometry))
        window->restoreGeometry(settings->value(Geometry).toByteArray());
    const int speed = settings->value(ReplaySpeed, -1).toInt();
    for (const ReplayTimeline::Speed known : {ReplayTimeline::Real, ReplayTimeline::Times4,
                                              ReplayTimeline::Times16, ReplayTimeline::Fastest}) {
        if (speed == known)
            window->replayPlayer()->timeline()->setSpeed(known);
    }
}

void WindowSettings::save(const MainWindowImpl *window) const
{
    const MainWindowImpl::ViewOptions view = window->viewOptions();
    settings->setValue(Grid, view.grid);
    settings->setValue(DifferenceLimit, view.differenceLimit);
    settings->setValue(Sector, view.sector);
    settings->setValue(SectorWidth, view.sectorWidth);
    settings->setValue(Pings, window->pingsPerShot());
    settings->setValue(Geometry, window->saveGeometry());
    // The mounting stays with the scanner; the air's temperature does not.
    const Calibration &calibration = window->calibrationActions()->calibration();
    settings->setValue(ServoOffset, calibration.servoOffset);
    settings->setValue(ServoReversed, calibration.reversed);
    settings->setValue(ReplaySpeed, int(window->replayPlayer()->timeline()->speed()));
    // A run that opened nothing leaves the device of the run before.
    if (!window->lastDevice().isEmpty())
        settings->setValue(Device, window->lastDevice());
    settings->sync();
}

QString WindowSettings::lastDevice() const
{
    return settings->value(Device).toString();
}
