// SPDX-License-Identifier: MIT
#include "sonarscene.h"

#include "echoposition.h"
#include "viewscale.h"

#include <cmath>
#include <optional>

namespace {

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
    setServoAngle(servoAngle);
}

bool SonarScene::addEcho(int lewy, int prawy, bool differenceTest)
{
    const std::optional<EchoPosition> echo = echoPosition(lewy, prawy, differenceTest);
    if (!echo)
        return false;
    points.append(markerCorner(calibration.inView(*echo)));
    pointAngles.append(-beamAngle);
    return true;
}

void SonarScene::clearEchoes()
{
    points.clear();
    pointAngles.clear();
}

QList<int> SonarScene::grid()
{
    QList<int> diameters;
    for (int i = 0; i <= RingCount; ++i)
        diameters.append(int(std::floor(2 * RingStepMm * i / MmPerViewUnit + 0.5)));
    return diameters;
}
