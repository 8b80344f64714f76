// SPDX-License-Identifier: MIT
#include "guardzoneactions.h"

#include "rysowanie.h"
#include "zonedialog.h"
#include "zonemessages.h"

#include <QAction>

// Keeps the current guard zone and hands a change, from the dialog or from setZone, to the view,
// the watch and the message signal together. Live shots pass through the watch, and only its
// Entered result flashes the view and emits an alarm.
GuardZoneActions::GuardZoneActions(QWidget *parentWindow, QAction *action, rysowanie *sonarView)
    : QObject(parentWindow), window(parentWindow), view(sonarView)
{
    connect(action, &QAction::triggered, this, &GuardZoneActions::ask);
}

void GuardZoneActions::ask()
{
    ZoneDialog dialog(window);
    dialog.setZone(current);
    if (dialog.exec() == QDialog::Accepted)
        setZone(dialog.zone());
}

void GuardZoneActions::setZone(const std::optional<GuardZone> &zone)
{
    if (zone == current)
        return;
    current = zone;
    // A new watch forgets what the old one saw; without a zone, shotTaken returns before using it.
    watch = ZoneWatch(zone.value_or(GuardZone()));
    view->setGuardZone(zone);
    emit message(zone ? ZoneMessages::zoneText(*zone) : tr("Bez strefy ochronnej"));
}

void GuardZoneActions::shotTaken(const RecordingRow &row, const Calibration &calibration)
{
    if (!current || watch.take(row, calibration) != ZoneWatch::Change::Entered)
        return;
    view->flashGuardZone();
    emit message(ZoneMessages::entered(*watch.lastEcho()));
}
