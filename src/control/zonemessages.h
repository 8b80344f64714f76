// SPDX-License-Identifier: MIT
#ifndef ZONEMESSAGES_H
#define ZONEMESSAGES_H

#include "guardzone.h"
#include "shotstore.h"

#include <QCoreApplication>
#include <QString>

// What a guard zone reports, in the user's words, for the window and
// sonarscan alike.
class ZoneMessages
{
    Q_DECLARE_TR_FUNCTIONS(ZoneMessages)

public:
    // "Lewy", "Prawy", or "oba" for an echo on the beam.
    static QString sideName(EchoSide side);
    // The zone's bearings and ranges, as the log names it when it is set.
    static QString zoneText(const GuardZone &zone);
    // An echo came into the zone: "Alarm: ...", with the side it lies nearer
    // to, its bearing and its distance from the servo axis; with the shot's
    // number from 1 when shot is above 0.
    static QString entered(const StoredEcho &echo, int shot = 0);
    // The zone was seen clear at shot number shot, from 1.
    static QString cleared(int shot);
    // What the shot numbered shot, the last the watch took, changed: the
    // entry or the exit, or empty for neither.
    static QString change(ZoneWatch::Change change, const ZoneWatch &watch, int shot);
};

#endif // ZONEMESSAGES_H
