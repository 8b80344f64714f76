// SPDX-License-Identifier: MIT
#ifndef GUARDZONE_H
#define GUARDZONE_H

#include "calibration.h"
#include "recordingrow.h"
#include "shotstore.h"

#include <QPointF>
#include <QString>
#include <QStringView>

#include <optional>

// The direction of a point in the scene frame on the servo's scale: 0 to the
// right, 90 ahead, 180 to the left; below the axis on from 180 on the left
// and down to -90 on the right.
double bearingOf(const QPointF &mm);

// A part of the room to watch: the bearings between two directions on the
// servo's scale, at distances between two ranges from the servo axis. The
// sector runs anticlockwise from the lesser bearing to the greater, whichever
// is given first, so that "120:60" is the sector "60:120" is; one across the
// right-hand axis is given with a negative bearing ("-20:20"). Bearings are
// taken modulo 360. Every edge belongs to the zone: an echo exactly on a
// bearing or a range given is inside.
struct GuardZone
{
    static constexpr double MaxBearing = 360; // either bearing, either way
    static constexpr double MaxRangeMm = 1000000;

    double fromBearing = 0;
    double toBearing = 0;
    double nearMm = 0;
    double farMm = 0;

    double firstBearing() const;
    double lastBearing() const;
    // Degrees from the first bearing to the last, anticlockwise.
    double width() const { return lastBearing() - firstBearing(); }

    bool contains(const QPointF &mm) const;
    // Each bearing within +-360 and at most 360 apart, not equal; 0 <= NEAR
    // < FAR <= MaxRangeMm: a zone with room in it.
    bool isValid() const;

    // "FROM:TO:NEAR:FAR", degrees and millimetres, as sonarscan --zone and the
    // settings take it; empty for anything else or a zone that is not valid.
    static std::optional<GuardZone> fromText(QStringView text);
    QString text() const;

    bool operator==(const GuardZone &other) const
    {
        return fromBearing == other.fromBearing && toBearing == other.toBearing &&
               nearMm == other.nearMm && farMm == other.farMm;
    }
    bool operator!=(const GuardZone &other) const { return !(*this == other); }
};

// Follows a zone shot by shot: an echo inside it enters the zone once, and
// the zone is armed again only after a shot that saw nothing in it. A shot
// that tells nothing of the room (no reply, or a servo move the board did
// not acknowledge) leaves the zone as it was; one that was measured and
// plotted no echo, or one outside, clears it.
class ZoneWatch
{
public:
    enum class Change { None, Entered, Cleared };

    explicit ZoneWatch(const GuardZone &zone = {});

    const GuardZone &zone() const { return watched; }
    // The next shot, its echo placed with the calibration as the view places it.
    Change take(const RecordingRow &row, const Calibration &calibration);

    bool inside() const { return occupied; }
    int entries() const { return entryCount; }
    // The echo the last shot taken plotted, if any.
    const std::optional<StoredEcho> &lastEcho() const { return echo; }

private:
    GuardZone watched;
    std::optional<StoredEcho> echo;
    bool occupied = false;
    int entryCount = 0;
};

#endif // GUARDZONE_H
