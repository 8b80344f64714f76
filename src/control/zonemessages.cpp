// SPDX-License-Identifier: MIT
#include "zonemessages.h"

#include <cmath>

// Words a guard zone's settings and events as translated lines. change() maps what the watch
// reported to entered(), which describes the watch's last echo, to cleared(), or to an empty
// string. Nothing is kept between calls.
QString ZoneMessages::sideName(EchoSide side)
{
    switch (side) {
    case EchoSide::Left:
        return tr("Lewy");
    case EchoSide::Right:
        return tr("Prawy");
    case EchoSide::Both:
        break;
    }
    return tr("oba");
}

QString ZoneMessages::zoneText(const GuardZone &zone)
{
    return tr("Strefa ochronna: kierunki %1\u00b0 do %2\u00b0, od %3 do %4 mm od osi")
        .arg(zone.firstBearing())
        .arg(zone.lastBearing())
        .arg(zone.nearMm)
        .arg(zone.farMm);
}

QString ZoneMessages::entered(const StoredEcho &echo, int shot)
{
    const QString side = sideName(echo.side);
    const double bearing = bearingOf(echo.mm);
    // Distance is measured from the origin of the echo's coordinates: an echo at (300, 400) reads
    // 500 mm.
    const double distance = std::hypot(echo.mm.x(), echo.mm.y());
    // The text without a shot number is a separate string with its placeholders renumbered, so the
    // side is %2 here and %1 below.
    if (shot > 0)
        return tr("Alarm: echo w strefie ochronnej w strzale %1: %2, kierunek %3\u00b0, %4 mm od "
                  "osi")
            .arg(shot)
            .arg(side)
            .arg(bearing, 0, 'f', 1)
            .arg(distance, 0, 'f', 0);
    return tr("Alarm: echo w strefie ochronnej: %1, kierunek %2\u00b0, %3 mm od osi")
        .arg(side)
        .arg(bearing, 0, 'f', 1)
        .arg(distance, 0, 'f', 0);
}

QString ZoneMessages::cleared(int shot)
{
    return tr("Strefa ochronna znow pusta w strzale %1").arg(shot);
}

QString ZoneMessages::change(ZoneWatch::Change change, const ZoneWatch &watch, int shot)
{
    switch (change) {
    case ZoneWatch::Change::Entered:
        // Dereferenced without a test, so Entered must come with a watch that holds a last echo.
        return entered(*watch.lastEcho(), shot);
    case ZoneWatch::Change::Cleared:
        return cleared(shot);
    case ZoneWatch::Change::None:
        break;
    }
    return QString();
}
