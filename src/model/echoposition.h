// SPDX-License-Identifier: MIT
#ifndef ECHOPOSITION_H
#define ECHOPOSITION_H

#include "viewscale.h"

#include <QPoint>
#include <QPointF>
#include <QtGlobal>

#include <optional>

// Where one pair of raw ranges puts an echo. The sonar view draws these
// positions and recordings store them, so both take them from here.

// In view units of 50 raw counts (4.25 mm), in the beam's frame: `across` runs
// across the beam, positive toward the right, `ahead` along it. Always whole
// numbers; 64 bits hold them for any int pair.
struct EchoPosition
{
    qint64 across = 0; // m
    qint64 ahead = 0;  // n

    bool operator==(const EchoPosition &other) const
    {
        return across == other.across && ahead == other.ahead;
    }
};

// Whether both sensors heard an echo: the view is given only such pairs.
bool bothHeard(int lewy, int prawy);

// Empty when the pair is dropped: the two ranges differ by 500 or more while
// the difference test is on, or the forward distance rounds to 0.
std::optional<EchoPosition> echoPosition(int lewy, int prawy, bool differenceTest);

// The top-left corner of the echo's 4 x 4 marker as the view stores it,
// (m - 2, 2 - n), clamped to int.
QPoint markerCorner(const EchoPosition &echo);

// The echo in millimetres in the frame of the scene files: the servo axis at
// the origin, +x right, +y straight ahead. The view turns the beam's frame by
// 90 - servoAngle on screen, so at 90 `ahead` is +y and at 0 it is +x.
QPointF echoInScene(const EchoPosition &echo, int servoAngle);

#endif // ECHOPOSITION_H
