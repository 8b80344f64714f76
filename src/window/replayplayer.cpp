// SPDX-License-Identifier: MIT
#include "replayplayer.h"

#include "rysowanie.h"
#include "statusreadout.h"

#include <QCheckBox>
#include <QElapsedTimer>

namespace {

// The longest the event loop waits while rows go into the view.
constexpr qint64 YieldMs = 40;

} // namespace

ReplayPlayer::ReplayPlayer(rysowanie *sonarView, StatusReadout *servoReadout,
                           QCheckBox *differenceCheckBox, ResultShower shower, QObject *parent)
    : QObject(parent), view(sonarView), readout(servoReadout), differenceBox(differenceCheckBox),
      showResult(std::move(shower))
{
    connect(&line, &ReplayTimeline::shotChanged, this, &ReplayPlayer::showShot);
}

void ReplayPlayer::open(const QList<RecordingRow> &rows, const Calibration &calibration,
                        const Yield &yield)
{
    line.clear();
    recorded = calibration;
    view->setCalibration(calibration);
    shots = rows;
    pointsAfter.clear();
    pointsAfter.reserve(rows.size());
    lastMeasured.clear();
    lastMeasured.reserve(rows.size());
    QList<qint64> times;
    times.reserve(rows.size());
    open_ = true;
    QElapsedTimer sinceYield;
    sinceYield.start();
    for (qsizetype i = 0; i < rows.size();) {
        // Each piece onto the view's layer at its end, so that no paint has
        // to draw the whole recording at once.
        view->beginPoints();
        do {
            addShots(int(i), int(i) + 1);
            pointsAfter.append(view->storedPoints().size());
            lastMeasured.append(rows[i].measured ? int(i) : lastMeasured.value(i - 1, -1));
            times.append(rows[i].timeMs);
            ++i;
        } while (i < rows.size() && (i % 4096 != 0 || sinceYield.elapsed() < YieldMs));
        view->endPoints();
        view->ogranicz(differenceBox->checkState());
        if (i < rows.size() && yield) {
            yield(i, rows.size());
            sinceYield.start();
            if (!open_)
                return;
        }
    }
    line.load(times);
    if (!rows.isEmpty())
        showShot(line.shot(), line.shot());
    else
        showResult(nullptr, false);
    emit openChanged(true);
}

// The readout tells where the sensor really points, and the beam follows
// the board again.
void ReplayPlayer::finish()
{
    if (!open_)
        return;
    line.clear();
    shots.clear();
    pointsAfter.clear();
    lastMeasured.clear();
    open_ = false;
    view->setCalibration(live);
    if (liveAngle) {
        view->setAngle(*liveAngle);
        readout->showServo(*liveAngle);
    } else {
        readout->clearServo();
    }
    emit openChanged(false);
}

void ReplayPlayer::close()
{
    if (!open_)
        return;
    finish();
    if (!liveAngle)
        view->setAngle(90);
    showResult(nullptr, false);
}

void ReplayPlayer::noteLiveAngle(int angle)
{
    liveAngle = angle;
}

void ReplayPlayer::setLiveCalibration(const Calibration &calibration)
{
    live = calibration;
    if (!open_)
        view->setCalibration(calibration);
}

// Through the view's own slots, as the live shots reached it, so that the
// view makes every point itself; the beam is turned for the shots that give
// one, the last shot's angle is set afterwards. The difference test then
// follows the check box again.
void ReplayPlayer::addShots(int from, int to)
{
    for (int i = from; i < to; ++i) {
        const RecordingRow &row = shots.at(i);
        if (!row.drawable())
            continue;
        view->setAngle(row.angle);
        view->ogranicz(row.filter ? Qt::Checked : Qt::Unchecked);
        view->setPoint(row.left, row.right);
    }
}

void ReplayPlayer::showShot(int from, int to)
{
    if (to < 1)
        return;
    if (to < from) {
        view->keepFirstPoints(pointsAfter.at(to - 1));
    } else if (to > from) {
        view->beginPoints();
        addShots(from, to);
        view->endPoints();
        view->ogranicz(differenceBox->checkState());
    }
    const RecordingRow &row = shots.at(to - 1);
    view->setAngle(row.angle);
    readout->showServo(row.angle);
    const int measured = lastMeasured.at(to - 1);
    showResult(measured < 0 ? nullptr : &shots.at(measured), !row.measured);
}
