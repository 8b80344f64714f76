// SPDX-License-Identifier: MIT
#include "scanpicture.h"

#include "scanoptions.h"

#include <QFont>
#include <QGuiApplication>

// Keeps a scene set up from the scan's settings and draws it to a PNG file on request. addEcho()
// is given no angle, so setAngle() has to come before the addMeasurement() of the same shot. The
// renderer hears of a pair once the scene holds it.
ScanPicture::ScanPicture(const ScanSettings &settings)
    : view(settings.pictureSize), filter(settings.filter)
{
    if (settings.grid)
        scene.gridDiameters = SonarScene::grid();
    scene.areaLimit = settings.width;
    scene.areaLimitEnabled = settings.sector;
    scene.setCalibration(settings.calibration);
    scene.guardZone = settings.zone;
    scene.trails = settings.trails;
}

ScanPicture::~ScanPicture() = default;

void ScanPicture::setAngle(int angle)
{
    scene.setServoAngle(angle);
}

// A pair with a side that heard nothing is stored too: without persistence
// it empties its angle.
void ScanPicture::addMeasurement(int left, int right, qint64 timeMs)
{
    scene.addEcho(left, right, filter, timeMs);
    renderer.shotAdded(scene);
}

bool ScanPicture::save(const QString &fileName)
{
    // Success is reported as an empty error, so the reason left by an earlier failed save must go
    // first.
    error.clear();
    const QString name = pngFileName(fileName);
    QString reason;
    if (!writePng(renderer.image(scene, view, QGuiApplication::font()), name, &reason))
        error = tr("Nie mozna zapisac pliku %1: %2").arg(name, reason);
    return error.isEmpty();
}
