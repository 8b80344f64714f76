// SPDX-License-Identifier: MIT
#include "windowsettings.h"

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

} // namespace

WindowSettings::WindowSettings(QSettings *store) : settings(store) {}

// Through the widgets, so that the view and the sweep follow as they do a
// user's change.
void WindowSettings::restore(MainWindowImpl *window) const
{
    if (settings->contains(SectorWidth))
        window->obszar->setValue(settings->value(SectorWidth).toInt());
    if (settings->contains(Sector))
        window->ograniczenie_serwa->setChecked(settings->value(Sector).toBool());
    if (settings->contains(Grid))
        window->siatka->setChecked(settings->value(Grid).toBool());
    if (settings->contains(DifferenceLimit))
        window->ograniczenie->setChecked(settings->value(DifferenceLimit).toBool());
    // A count the menu does not offer leaves the menu's default.
    if (settings->contains(Pings))
        window->setPingsPerShot(settings->value(Pings).toInt());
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
    settings->setValue(Grid, window->siatka->isChecked());
    settings->setValue(DifferenceLimit, window->ograniczenie->isChecked());
    settings->setValue(Sector, window->ograniczenie_serwa->isChecked());
    settings->setValue(SectorWidth, window->obszar->value());
    settings->setValue(Pings, window->pingsPerShot());
    settings->setValue(Geometry, window->saveGeometry());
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
