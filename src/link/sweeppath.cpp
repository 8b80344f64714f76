// SPDX-License-Identifier: MIT
#include "sweeppath.h"

// The turn is decided after stepping, so each end is measured exactly once.
void SweepPath::advance()
{
    currentAngle += rising ? 1 : -1;
    ++steps;
    if (currentAngle == upperEnd(sectorWidth))
        rising = false;
    if (currentAngle == lowerEnd(sectorWidth))
        rising = true;
}

void SweepPath::reset()
{
    currentAngle = 90;
    steps = 0;
    rising = true;
}
