// SPDX-License-Identifier: MIT
#ifndef SCANPICTURE_H
#define SCANPICTURE_H

#include "sonarrenderer.h"
#include "sonarscene.h"

#include <QCoreApplication>
#include <QString>

struct ScanSettings;

// The window's sonar picture, driven as the window drives its view: at the
// view's size or the one asked for, in the application's font and with the options as the check
// boxes set them, so that an image saved from it is the one "Zapisz" saves
// after the same shots.
class ScanPicture
{
    Q_DECLARE_TR_FUNCTIONS(ScanPicture)

public:
    explicit ScanPicture(const ScanSettings &settings);
    ~ScanPicture();

    // A servo move the board acknowledged.
    void setAngle(int angle);
    // A full reply at an acknowledged angle, at a time in ms since the first
    // shot; only pairs in which both sides saw an echo plot.
    void addMeasurement(int left, int right, qint64 timeMs);
    // False with the reason in errorString().
    bool save(const QString &fileName);
    QString errorString() const { return error; }

private:
    SonarScene scene;
    SonarRenderer renderer;
    ViewTransform view;
    bool filter;
    QString error;
};

#endif // SCANPICTURE_H
