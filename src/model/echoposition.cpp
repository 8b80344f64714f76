// SPDX-License-Identifier: MIT
#include "echoposition.h"

#include "protocol.h"

#include <QtMath>

#include <climits>
#include <cmath>
#include <limits>

// With only a double significand the quotient of an odd multiple of 59 by the
// double nearest to -23.6 lands on a half-integer and rounds the wrong way.
static_assert(std::numeric_limits<long double>::digits >= 64,
              "echo positions need an extended-precision long double");

namespace {

// Raw ranges never come near this; it only keeps absurd slot arguments,
// whose positions lie far outside any view, defined.
int saturated(long double v)
{
    return int(qBound<long double>(INT_MIN, v, INT_MAX));
}

// Quarter turns exactly, as the view's own rotation takes them, so that a
// straight-ahead shot has no stray lateral part.
void sineCosine(int degrees, double *s, double *c)
{
    const int turn = degrees % 360 < 0 ? degrees % 360 + 360 : degrees % 360;
    switch (turn) {
    case 0:
        *s = 0, *c = 1;
        return;
    case 90:
        *s = 1, *c = 0;
        return;
    case 180:
        *s = 0, *c = -1;
        return;
    case 270:
        *s = -1, *c = 0;
        return;
    }
    const double a = qDegreesToRadians(double(turn));
    *s = std::sin(a);
    *c = std::cos(a);
}

} // namespace

bool bothHeard(int lewy, int prawy)
{
    return lewy != RAW_OUT_OF_RANGE && prawy != RAW_OUT_OF_RANGE;
}

// Two sensors 11.8 units apart, 5.9 on each side of the beam: the difference
// of their squared ranges gives the lateral offset x, the right range then the
// forward distance.
std::optional<EchoPosition> echoPosition(int lewy, int prawy, bool differenceTest)
{
    // 64-bit integers so that any int a slot may receive is defined; raw
    // ranges give the same values as int arithmetic would.
    if (differenceTest && qAbs(qint64(prawy) - qint64(lewy)) > 499)
        return std::nullopt;
    const qint64 l = lewy / CountsPerViewUnit;
    const qint64 r = prawy / CountsPerViewUnit;

    const long double x = (long double)(r * r - l * l) / (long double)(-23.6);
    const long double q =
        (((long double)(r * r) - (long double)34.81) - x * x) + x * (long double)(-11.8);
    // Rounded on the extended value: a detour through double would bring the
    // half-integer case back.
    const long double n = floorl(sqrtl(fabsl(q)) + 0.5L);
    if (n == 0)
        return std::nullopt;
    const long double m = floorl(x + 0.5L);
    // |x| and n stay below 2^47 for any int pair, so both are exact in 64 bits.
    return EchoPosition{qint64(m), qint64(n)};
}

QPoint markerCorner(const EchoPosition &echo)
{
    return QPoint(saturated((long double)echo.across - 2), saturated(2 - (long double)echo.ahead));
}

// The beam points along (cos a, sin a) and its right-hand side along
// (sin a, -cos a).
QPointF echoInScene(const EchoPosition &echo, int servoAngle)
{
    double s = 0;
    double c = 0;
    sineCosine(servoAngle, &s, &c);
    const double m = double(echo.across);
    const double n = double(echo.ahead);
    return QPointF(m * s + n * c, n * s - m * c) * MmPerViewUnit;
}
