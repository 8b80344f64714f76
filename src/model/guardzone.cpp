// SPDX-License-Identifier: MIT
#include "guardzone.h"

#include <QLocale>
#include <QStringList>
#include <QtMath>

#include <cmath>

namespace {

// An echo placed exactly on an edge comes out of the sines and square roots a
// rounding error either side of it; it is on the edge all the same.
constexpr double BearingSlack = 1e-9; // degrees
constexpr double RangeSlack = 1e-6;   // millimetres

// Writes the fewest digits that still read back as the same double, so that a valid zone sent
// through text() and fromText() compares equal.
QString shortest(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

double bearingOf(const QPointF &mm)
{
    const double degrees = qRadiansToDegrees(std::atan2(mm.y(), mm.x()));
    // atan2 gives -180 to 180; what lies at or below -90 goes up a turn, so that bearings run on
    // past 180 on the left: (-1, -1) gives -135, returned as 225.
    return degrees <= -90 ? degrees + 360 : degrees;
}

double GuardZone::firstBearing() const
{
    return qMin(fromBearing, toBearing);
}

double GuardZone::lastBearing() const
{
    return qMax(fromBearing, toBearing);
}

bool GuardZone::contains(const QPointF &mm) const
{
    const double range = std::hypot(mm.x(), mm.y());
    if (range < nearMm - RangeSlack || range > farMm + RangeSlack)
        return false;
    if (width() >= 360 - BearingSlack)
        return true;
    // How far anticlockwise of the first bearing the echo lies, within a turn.
    double past = std::fmod(bearingOf(mm) - firstBearing(), 360.0);
    // fmod keeps the sign of what it divides. In the zone 300:350 an echo at -30 gives -330, and a
    // turn more makes it 30, within the width of 50.
    if (past < 0)
        past += 360;
    // The second test is for an echo a rounding error short of the first bearing, whose distance
    // has wrapped round to just under 360.
    return past <= width() + BearingSlack || past >= 360 - BearingSlack;
}

std::optional<GuardZone> GuardZone::fromText(QStringView text)
{
    const QList<QStringView> parts = text.split(QLatin1Char(':'));
    if (parts.size() != 4)
        return std::nullopt;
    double values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts[i].trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(values[i]))
            return std::nullopt;
    }
    const GuardZone zone{values[0], values[1], values[2], values[3]};
    if (!zone.isValid())
        return std::nullopt;
    return zone;
}

bool GuardZone::isValid() const
{
    const bool bearingsFit = qAbs(fromBearing) <= MaxBearing && qAbs(toBearing) <= MaxBearing &&
                             fromBearing != toBearing && width() <= 360;
    return bearingsFit && nearMm >= 0 && nearMm < farMm && farMm <= MaxRangeMm;
}

QString GuardZone::text() const
{
    return QStringList{shortest(fromBearing), shortest(toBearing), shortest(nearMm),
                       shortest(farMm)}
        .join(QLatin1Char(':'));
}

ZoneWatch::ZoneWatch(const GuardZone &zone) : watched(zone) {}

ZoneWatch::Change ZoneWatch::take(const RecordingRow &row, const Calibration &calibration)
{
    // Set before the shot is judged, so that lastEcho() belongs to this shot even when the zone is
    // left as it was.
    echo = plottedEcho(row, calibration);
    if (!row.measured || row.servoNotAcknowledged())
        return Change::None;
    const bool seen = echo && watched.contains(echo->mm);
    if (seen == occupied)
        return Change::None;
    occupied = seen;
    if (!seen)
        return Change::Cleared;
    ++entryCount;
    return Change::Entered;
}
