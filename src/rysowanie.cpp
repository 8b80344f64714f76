#include "rysowanie.h"

#include <QPalette>
#include <QtGlobal>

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

} // namespace

rysowanie::rysowanie(QWidget *parent) : QWidget(parent)
{
    // Every paint, and every render into an image, starts from black.
    setPalette(QPalette(QColor(0, 0, 0)));
    setAutoFillBackground(true);
}

void rysowanie::setAngle(int degrees)
{
    beamAngle = degrees - 90;
    update();
}

// Two sensors 11.8 units apart, 5.9 on each side of the beam: the difference
// of their squared ranges gives the lateral offset x, the right range then the
// forward distance. One unit is 50 raw counts and is drawn as one pixel.
void rysowanie::setPoint(int lewy, int prawy)
{
    // 64-bit integers so that any int a slot may receive is defined; raw
    // ranges give the same values as int arithmetic would.
    if (differenceLimit != 0 && qAbs(qint64(prawy) - qint64(lewy)) > 499)
        return;
    const qint64 l = lewy / 50;
    const qint64 r = prawy / 50;

    const long double x = (long double)(r * r - l * l) / (long double)(-23.6);
    const long double q =
        (((long double)(r * r) - (long double)34.81) - x * x) + x * (long double)(-11.8);
    // Rounded on the extended value: a detour through double would bring the
    // half-integer case back.
    const long double n = floorl(sqrtl(fabsl(q)) + 0.5L);
    if (n == 0)
        return;
    const long double m = floorl(x + 0.5L);

    // The stored point is the top-left corner of the 4 x 4 marker.
    points.append(QPoint(saturated(m - 2), saturated(2 - n)));
    pointAngles.append(-beamAngle);
    update();
}

void rysowanie::wyczysc()
{
    points.clear();
    pointAngles.clear();
    update();
}

// Read by the next setPoint only, so nothing to repaint.
void rysowanie::ogranicz(int stan)
{
    differenceLimit = stan;
}

void rysowanie::ogranicz_obszar(int stan)
{
    areaLimit = stan;
    update();
}

void rysowanie::czy_ogranicz_obszar(int stan)
{
    areaLimitEnabled = stan != 0;
    update();
}

// Appends without clearing first, as the check box only ever alternates.
void rysowanie::rysuj_siatke(int stan)
{
    if (stan == 0) {
        gridDiameters.clear();
    } else {
        for (int d = 0; d <= 1000; d += 100)
            gridDiameters.append(d);
    }
    update();
}
