// SPDX-License-Identifier: MIT
#ifndef SONARSCENE_H
#define SONARSCENE_H

#include "calibration.h"
#include "guardzone.h"
#include "shotstore.h"
#include "trails.h"

#include <QList>
#include <QPoint>
#include <QSize>

#include <optional>

// What the sonar picture shows: the beam, the echoes gathered so far, the
// range rings and the sector.
struct SonarScene
{
    int beamAngle = 0; // bearing of the servo angle - 90
    // The shots given so far and their echoes; those of the shots shown are drawn.
    ShotStore store;
    // Ring i's diameter in pixels at index i; index 0 is never drawn.
    QList<int> gridDiameters;
    int areaLimit = 180; // sector width in degrees
    bool areaLimitEnabled = false;
    // The zone watched for echoes, none by default; lit while it flashes.
    std::optional<GuardZone> guardZone;
    bool guardZoneLit = false;
    // How the echoes from now on and the beam are placed.
    Calibration calibration;
    int servoAngle = 90;
    // How long the echoes stay and how they are coloured.
    Trails trails;
    // The moment the picture shows, which the echoes' ages are counted to:
    // a live clock's, or when none is given the last shown shot's, as a
    // replay or a recording drawn stands at it.
    std::optional<qint64> clockMs;
    qint64 pictureTime() const { return clockMs.value_or(store.shownTime()); }

    void setServoAngle(int degrees);
    // The beam turns to its new bearing; the echoes stay where they were placed.
    void setCalibration(const Calibration &calibration);
    // Stores a shot of the pair at the current angle, at a time in ms; true
    // when its echo was stored, the last of the store's, or false when the
    // pair is dropped.
    bool addEcho(int lewy, int prawy, bool differenceTest, qint64 timeMs = 0);
    // A recorded shot, placed with the scene's calibration; true when it plots.
    bool addShot(const RecordingRow &row);
    void clearEchoes();

    // The distance between neighbouring range rings, which their labels give.
    static constexpr int RingStepMm = 200;
    // 0, then the diameters of the ten rings.
    static QList<int> grid();
};

// The size the window's form gives its view; pictures drawn without a window
// take it too.
inline constexpr QSize SonarViewSize(831, 561);

#endif // SONARSCENE_H
