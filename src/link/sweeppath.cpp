// SPDX-License-Identifier: MIT
#include "sweeppath.h"

// The turn is decided from the angle just shot and the ends of the width now
// set, so each end is measured exactly once, and an end the servo has already
// passed turns it at once.
void SweepPath::advance()
{
    if (leg == Leg::Up && currentAngle >= upperEnd(sectorWidth))
        leg = Leg::Down;
    if (leg == Leg::Down && currentAngle <= lowerEnd(sectorWidth))
        leg = Leg::Back;
    currentAngle += leg == Leg::Down ? -1 : 1;
    ++steps;
}

void SweepPath::reset()
{
    currentAngle = 90;
    steps = 0;
    leg = Leg::Up;
}
