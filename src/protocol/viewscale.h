// SPDX-License-Identifier: MIT
#ifndef VIEWSCALE_H
#define VIEWSCALE_H

// The scale of the sonar view, shared by everything that turns view pixels
// into distances and back: one view unit is 50 raw counts of 0.085 mm, and
// the view draws one unit as one pixel. Whole micrometres per count keep
// millimetre figures written with three decimals exact.
constexpr int CountsPerViewUnit = 50;
constexpr int MicrometresPerCount = 85;
constexpr double MmPerCount = MicrometresPerCount / 1000.0;
constexpr double MmPerViewUnit = CountsPerViewUnit * MmPerCount;

#endif // VIEWSCALE_H
