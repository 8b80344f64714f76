// SPDX-License-Identifier: MIT
#include "replayplayer.h"

#include "rysowanie.h"
#include "statusreadout.h"

#include <QElapsedTimer>

namespace {

// The longest the event loop waits while rows go into the view.
constexpr qint64 YieldMs = 40;

} // namespace

ReplayPlayer::ReplayPlayer(rysowanie *sonarView, StatusReadout *servoReadout, ResultShower shower,
                           QObject *parent)
    : QObject(parent), view(sonarView), readout(servoReadout), showResult(std::move(shower))
{
    connect(&line, &ReplayTimeline::shotChanged, this, [this](int, int to) { showShot(to); });
}

void ReplayPlayer::open(const QList<RecordingRow> &rows, const Calibration &calibration,
                        const Yield &yield)
{
    line.clear();
    recorded = calibration;
    view->setCalibration(calibration);
    lastMeasured.clear();
    lastMeasured.reserve(rows.size());
    QList<qint64> times;
    times.reserve(rows.size());
    open_ = true;
    view->followShownShots();
    QElapsedTimer sinceYield;
    sinceYield.start();
    for (qsizetype i = 0; i < rows.size();) {
        // Each piece onto the view's layer at its end, so that no paint has
        // to draw the whole recording at once.
        view->beginPoints();
        do {
            view->addShot(rows[i]);
            lastMeasured.append(rows[i].measured ? int(i) : lastMeasured.value(i - 1, -1));
            times.append(rows[i].timeMs);
            ++i;
        } while (i < rows.size() && (i % 4096 != 0 || sinceYield.elapsed() < YieldMs));
        view->endPoints();
        if (i < rows.size() && yield) {
            yield(i, rows.size());
            sinceYield.start();
            if (!open_)
                return;
        }
    }
    line.load(times);
    if (!rows.isEmpty())
        showShot(line.shot());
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
    lastMeasured.clear();
    open_ = false;
    // Live shots age on from the replay's last shot shown.
    view->continueLiveFrom(view->shots().shownTime());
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

// The view's store holds the recording's shots from its first on, as the
// view was cleared for it.
void ReplayPlayer::showShot(int to)
{
    if (to < 1)
        return;
    view->showShots(to);
    const QList<RecordingRow> &shots = view->shots().shots();
    const RecordingRow &row = shots.at(to - 1);
    view->setAngle(row.angle);
    readout->showServo(row.angle);
    const int measured = lastMeasured.at(to - 1);
    showResult(measured < 0 ? nullptr : &shots.at(measured), !row.measured);
}
