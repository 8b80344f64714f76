// SPDX-License-Identifier: MIT
#include "sonarscene.h"

#include "viewscale.h"

#include <cmath>

namespace {

// Keeps the beam's bearing in step with the servo angle and calibration, and hands shots to the
// store with the calibration in force.
constexpr int RingCount = 10;

} // namespace

void SonarScene::setServoAngle(int degrees)
{
    servoAngle = degrees;
    beamAngle = calibration.bearing(degrees) - 90;
}

void SonarScene::setCalibration(const Calibration &unit)
{
    calibration = unit;
    // beamAngle is derived from the calibration, so the unchanged servo angle is applied again.
    setServoAngle(servoAngle);
}

bool SonarScene::addEcho(int lewy, int prawy, bool differenceTest, qint64 timeMs)
{
    return addShot(RecordingRow::pair(timeMs, servoAngle, lewy, prawy, differenceTest));
}

bool SonarScene::addShot(const RecordingRow &row)
{
    return store.add(row, calibration);
}

void SonarScene::clearEchoes()
{
    store.clear();
}

QList<int> SonarScene::grid()
{
    // Eleven entries, as i runs from 0 to RingCount inclusive; adding 0.5 before floor rounds to
    // the nearest pixel.
    QList<int> diameters;
    for (int i = 0; i <= RingCount; ++i)
        diameters.append(int(std::floor(2 * RingStepMm * i / MmPerViewUnit + 0.5)));
    return diameters;
}
