// SPDX-License-Identifier: MIT
#ifndef SWEEPPATH_H
#define SWEEPPATH_H

// The servo angles of a sweep series: from straight ahead (90) one degree per
// shot up to the sector's upper end, down to its lower end and back to 90,
// 2 x width steps in all. A width changed mid-series takes effect at the next
// turn: the leg under way turns at the new width's end, at once when the
// servo is already past it, and the series still ends back at 90.
class SweepPath
{
public:
    explicit SweepPath(int width = 180) : sectorWidth(width) {}

    // Lower and upper turning angles of a sector; an odd width reaches one
    // degree further on the lower side.
    static int lowerEnd(int width) { return (180 - width) / 2; }
    static int upperEnd(int width) { return width + lowerEnd(width); }

    int width() const { return sectorWidth; }
    void setWidth(int width) { sectorWidth = width; }

    // Angle of the next shot, and the steps taken so far.
    int angle() const { return currentAngle; }
    int step() const { return steps; }
    // The next shot is the series' last.
    bool atEnd() const { return leg == Leg::Back && currentAngle == 90; }

    void advance();
    // Back to 90, upward, step 0; the width stays.
    void reset();

private:
    enum class Leg { Up, Down, Back };

    int sectorWidth;
    int currentAngle = 90;
    int steps = 0;
    Leg leg = Leg::Up;
};

#endif // SWEEPPATH_H
