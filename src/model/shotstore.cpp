// SPDX-License-Identifier: MIT
#include "shotstore.h"

#include "echoposition.h"

#include <QtMath>

#include <algorithm>

#include <cmath>

// Holds the shots given to the view, the echoes they plot, and how many shots are shown. rows and
// firstEcho run in step, one entry per shot, while plotted grows only when a shot gives an echo;
// firstEcho turns a count of shots into a count of echoes. Adding first cuts off the hidden shots.
// The angle counts must follow rows on each add and cut, as the search for the latest pass stops
// by them.
QPointF markerCentreMm(const StoredEcho &echo)
{
    const double u = echo.corner.x() + 2.0;
    const double v = echo.corner.y() + 2.0;
    const double a = qDegreesToRadians(double(echo.rotation));
    const double x = u * std::cos(a) - v * std::sin(a);
    const double y = u * std::sin(a) + v * std::cos(a);
    // The view's y runs down and the scene's runs ahead, hence the sign: an unturned corner of
    // (-2, -102) has its centre at (0, -100), so 425 mm ahead.
    return QPointF(x, -y) * MmPerViewUnit;
}

std::optional<StoredEcho> plottedEcho(const RecordingRow &row, const Calibration &calibration)
{
    if (!row.drawable())
        return std::nullopt;
    const std::optional<EchoPosition> echo = echoPosition(row.left, row.right, row.filter);
    if (!echo)
        return std::nullopt;
    StoredEcho stored;
    stored.corner = markerCorner(calibration.inView(*echo));
    stored.rotation = qint16(90 - calibration.bearing(row.angle));
    stored.mm = calibration.inScene(*echo, row.angle);
    stored.shot = 0;
    stored.side =
        echo->across < 0 ? EchoSide::Left : (echo->across > 0 ? EchoSide::Right : EchoSide::Both);
    return stored;
}

bool ShotStore::add(const RecordingRow &row, const Calibration &calibration)
{
    // Shots a replay stepped back over are gone, as if they had never come.
    keepFirstShots(shown);
    // Taken before the echo is stored, so it is the index that echo gets if the shot plots.
    firstEcho.append(plotted.size());
    rows.append(row);
    countAngle(row, 1);
    shown = rows.size();
    std::optional<StoredEcho> echo = plottedEcho(row, calibration);
    if (!echo)
        return false;
    echo->shot = qint32(rows.size() - 1);
    plotted.append(*echo);
    return true;
}

void ShotStore::clear()
{
    rows.clear();
    plotted.clear();
    firstEcho.clear();
    shown = 0;
    shotsAtAngle.fill(0);
    anglesTold = 0;
}

void ShotStore::keepFirstShots(qsizetype count)
{
    if (count < 0 || count >= rows.size())
        return;
    // Must come before rows shrinks: echoesBefore(count) would then return all of plotted and no
    // echo would go.
    plotted.resize(echoesBefore(count));
    for (qsizetype i = count; i < rows.size(); ++i)
        countAngle(rows.at(i), -1);
    rows.resize(count);
    firstEcho.resize(count);
    shown = qMin(shown, count);
}

void ShotStore::show(qsizetype count)
{
    shown = qBound<qsizetype>(0, count, rows.size());
}

qsizetype ShotStore::echoesBefore(qsizetype count) const
{
    // firstEcho has no entry past the last shot, so the full count comes from plotted. With
    // firstEcho 0, 1, 1 and two echoes, a count of 2 gives 1 and a count of 3 gives 2.
    return count >= rows.size() ? plotted.size() : firstEcho.at(qMax<qsizetype>(0, count));
}

// The latest of equally near echoes, as its marker is drawn over the others.
std::optional<qsizetype> ShotStore::nearestEcho(const QPointF &mm, double withinMm) const
{
    std::optional<qsizetype> nearest;
    double best = withinMm * withinMm;
    for (qsizetype i = 0, end = shownEchoes(); i < end; ++i) {
        const QPointF d = markerCentreMm(plotted.at(i)) - mm;
        const double distance = d.x() * d.x() + d.y() * d.y();
        if (distance <= best) {
            best = distance;
            nearest = i;
        }
    }
    return nearest;
}

// Whether a shot tells what lies at its angle.
static bool tellsOfAngle(const RecordingRow &row)
{
    return row.measured && row.angle >= 0 && row.angle <= 180 &&
           (row.note.isEmpty() || !row.servoNotAcknowledged());
}

void ShotStore::countAngle(const RecordingRow &row, int step)
{
    if (!tellsOfAngle(row))
        return;
    qsizetype &count = shotsAtAngle[row.angle];
    // Moves only when a count leaves or reaches 0, so it must run before count changes.
    anglesTold += (count == 0) - (count + step == 0);
    count += step;
}

// Back from the last shot shown until every angle any shot tells of is found,
// which a sweep does within two passes.
QList<qsizetype> ShotStore::latestEchoAtEachAngle() const
{
    std::array<bool, 181> found{};
    int angles = 0;
    QList<qsizetype> latest;
    for (qsizetype i = shown; i-- > 0 && angles < anglesTold;) {
        const RecordingRow &row = rows.at(i);
        if (!tellsOfAngle(row) || found[row.angle])
            continue;
        found[row.angle] = true;
        ++angles;
        const qsizetype echo = firstEcho.at(i);
        // For a shot without an echo, firstEcho gives a later shot's echo or the end of plotted,
        // so the owner is checked.
        if (echo < plotted.size() && plotted.at(echo).shot == i)
            latest.append(echo);
    }
    std::reverse(latest.begin(), latest.end());
    return latest;
}
