// SPDX-License-Identifier: MIT
#include "scanpicture.h"

#include "echoposition.h"
#include "scanoptions.h"

#include <QFont>
#include <QGuiApplication>

ScanPicture::ScanPicture(const ScanSettings &settings)
    : view(settings.pictureSize), filter(settings.filter)
{
    if (settings.grid)
        scene.gridDiameters = SonarScene::grid();
    scene.areaLimit = settings.width;
    scene.areaLimitEnabled = settings.sector;
    scene.setCalibration(settings.calibration);
    scene.guardZone = settings.zone;
}

ScanPicture::~ScanPicture() = default;

void ScanPicture::setAngle(int angle)
{
    scene.setServoAngle(angle);
}

void ScanPicture::addMeasurement(int left, int right)
{
    if (bothHeard(left, right) && scene.addEcho(left, right, filter))
        renderer.echoAdded(scene);
}

bool ScanPicture::save(const QString &fileName)
{
    error.clear();
    const QString name = pngFileName(fileName);
    QString reason;
    if (!writePng(renderer.image(scene, view, QGuiApplication::font()), name, &reason))
        error = tr("Nie mozna zapisac pliku %1: %2").arg(name, reason);
    return error.isEmpty();
}
