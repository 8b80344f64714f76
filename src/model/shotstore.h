// SPDX-License-Identifier: MIT
#ifndef SHOTSTORE_H
#define SHOTSTORE_H

#include "calibration.h"
#include "recordingrow.h"

#include <QList>
#include <QPoint>
#include <QPointF>

#include <array>
#include <optional>

// Which sensor an echo lies nearer to: on the beam both heard it alike.
enum class EchoSide : quint8 { Both, Left, Right };

// One echo the view plots, with the shot it came from.
struct StoredEcho
{
    QPointF mm;      // in the scene frame: the servo axis at 0, +x right, +y ahead
    QPoint corner;   // the marker's top-left corner in view units, in the beam's frame
    qint32 shot;     // index into ShotStore::shots()
    qint16 rotation; // the beam's frame turned clockwise on screen: 90 - bearing
    EchoSide side;
};

// The shots the view was given, once: the live shots as they come, or a
// recording's, and the echo each plots. A position says how many of the shots
// are shown; the view draws the echoes of those, the replay moves the
// position, and the readout, the trails and the zones ask it for an echo's shot.
class ShotStore
{
public:
    // Stores the shot after those shown, which are all shown then, and drops
    // any not shown; its echo is placed with
    // the calibration when the shot plots (measured at an acknowledged angle,
    // both sides heard, not dropped by its difference test). True when it did.
    bool add(const RecordingRow &row, const Calibration &calibration);
    void clear();
    // Drops every shot after the first count.
    void keepFirstShots(qsizetype count);

    const QList<RecordingRow> &shots() const { return rows; }
    const QList<StoredEcho> &echoes() const { return plotted; }
    RecordingRow &lastShot() { return rows.last(); }

    // The first count shots are shown, and the echoes they plot.
    void show(qsizetype count);
    qsizetype shownShots() const { return shown; }
    qsizetype shownEchoes() const { return echoesBefore(shown); }
    // The number of echoes the first count shots plot.
    qsizetype echoesBefore(qsizetype count) const;
    // The time of the last shot shown, 0 for none.
    qint64 shownTime() const { return shown > 0 ? rows.at(shown - 1).timeMs : 0; }

    // The shown echo whose marker is nearest to a point in the scene frame,
    // within withinMm.
    std::optional<qsizetype> nearestEcho(const QPointF &mm, double withinMm) const;

    // The shown echoes of the latest shown shot at each servo angle, oldest
    // first: the picture of the latest pass of the beam. A shot measured at
    // an acknowledged angle that plotted nothing leaves its angle empty; one
    // without a reply or an acknowledged angle tells nothing of it.
    QList<qsizetype> latestEchoAtEachAngle() const;

private:
    void countAngle(const RecordingRow &row, int step);

    QList<RecordingRow> rows;
    QList<StoredEcho> plotted;
    // For each shot, the number of echoes stored before it.
    QList<qsizetype> firstEcho;
    qsizetype shown = 0;
    // How many shots tell of each servo angle, and of how many angles any does.
    std::array<qsizetype, 181> shotsAtAngle{};
    int anglesTold = 0;
};

// Where the echo's marker is drawn, in millimetres in the scene frame: the
// disc's centre lies 4 view units nearer the head than the echo, as the
// marker's stored corner is (m - 2, 2 - n).
QPointF markerCentreMm(const StoredEcho &echo);

// Whether a shot's row gives an echo to plot, and where.
std::optional<StoredEcho> plottedEcho(const RecordingRow &row, const Calibration &calibration);

#endif // SHOTSTORE_H
