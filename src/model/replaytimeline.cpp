// SPDX-License-Identifier: MIT
#include "replaytimeline.h"

#include <QDeadlineTimer>

#include <algorithm>
#include <limits>

namespace {

// At Fastest, each step does about this much work before the event loop runs
// again, so that the window stays responsive and paints as it goes.
constexpr qint64 FastestStepNs = 8'000'000;

} // namespace

ReplayTimeline::ReplayTimeline(QObject *parent)
    : QObject(parent), clock([] { return QDeadlineTimer::current().deadline(); })
{
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, this, &ReplayTimeline::playOn);
}

void ReplayTimeline::setClock(Clock source)
{
    clock = std::move(source);
    if (playing)
        restartClock();
}

void ReplayTimeline::load(const QList<qint64> &timesMs)
{
    pause();
    times = timesMs;
    current = count();
}

void ReplayTimeline::clear()
{
    load({});
}

void ReplayTimeline::setSpeed(Speed speed)
{
    if (speed == pace)
        return;
    pace = speed;
    emit speedChanged(speed);
    if (playing)
        restartClock();
}

void ReplayTimeline::seek(int shot)
{
    moveTo(std::clamp(shot, qMin(1, count()), count()));
    if (playing)
        restartClock();
}

void ReplayTimeline::step(int shots)
{
    pause();
    seek(current + shots);
}

// From the first shot when at the end, as a player starts a finished track.
void ReplayTimeline::play()
{
    if (playing || count() == 0)
        return;
    if (current == count())
        moveTo(1);
    playing = true;
    emit playingChanged(true);
    burst = 1;
    restartClock();
}

void ReplayTimeline::restartClock()
{
    played = 0;
    started = clock();
    scheduleNext();
}

void ReplayTimeline::pause()
{
    timer.stop();
    if (!playing)
        return;
    playing = false;
    emit playingChanged(false);
}

void ReplayTimeline::moveTo(int shot)
{
    if (shot == current)
        return;
    const int from = current;
    current = shot;
    emit shotChanged(from, current);
}

// Every shot whose time has come, at once: a slow paint must not make the
// replay fall behind its clock.
void ReplayTimeline::playOn()
{
    if (!playing)
        return;
    int target = current;
    if (pace == Fastest) {
        QElapsedTimer work;
        work.start();
        target = qMin(current + burst, count());
        moveTo(target);
        const qint64 took = work.nsecsElapsed();
        if (took < FastestStepNs / 2)
            burst *= 2;
        else if (took > FastestStepNs && burst > 1)
            burst /= 2;
    } else {
        const qint64 now = sinceStart() * pace;
        while (target < count() && played + cutGapAfter(target) <= now) {
            played += cutGapAfter(target);
            ++target;
        }
        moveTo(target);
    }
    if (current >= count()) {
        pause();
        return;
    }
    scheduleNext();
}

void ReplayTimeline::scheduleNext()
{
    if (current >= count()) {
        pause();
        return;
    }
    if (pace == Fastest) {
        timer.start(0);
        return;
    }
    const qint64 left = played + cutGapAfter(current) - sinceStart() * pace;
    timer.start(int(qMax<qint64>(0, (left + pace - 1) / pace)));
}

qint64 ReplayTimeline::sinceStart() const
{
    return clock() - started;
}

// Beyond what a qint64 holds, a gap is the longest or the most backward one.
qint64 ReplayTimeline::gapAfter(int shot) const
{
    if (shot < 1 || shot >= count())
        return 0;
    qint64 gap = 0;
    if (qSubOverflow(times.at(shot), times.at(shot - 1), &gap))
        return times.at(shot) > times.at(shot - 1) ? std::numeric_limits<qint64>::max()
                                                   : std::numeric_limits<qint64>::min();
    return gap;
}

qint64 ReplayTimeline::cutGapAfter(int shot) const
{
    return waitMs(gapAfter(shot), Real);
}

qint64 ReplayTimeline::waitMs(qint64 gapMs, Speed speed)
{
    if (speed == Fastest)
        return 0;
    return std::clamp<qint64>(gapMs, 0, LongestWaitMs) / speed;
}

QString ReplayTimeline::positionText() const
{
    return tr("strzal %1 z %2 \u00b7 %3")
        .arg(current)
        .arg(count())
        .arg(timeText(current > 0 ? times.at(current - 1) : 0));
}

QString ReplayTimeline::pauseText() const
{
    const qint64 gap = gapAfter(current);
    return gap > LongestWaitMs ? pauseName(gap) : QString();
}

// Minutes, seconds and hundredths; the minutes run on past an hour.
QString ReplayTimeline::timeText(qint64 ms)
{
    ms = qMax<qint64>(ms, 0);
    const qint64 centis = ms / 10;
    return QStringLiteral("%1:%2.%3")
        .arg(centis / 6000, 2, 10, QLatin1Char('0'))
        .arg(centis / 100 % 60, 2, 10, QLatin1Char('0'))
        .arg(centis % 100, 2, 10, QLatin1Char('0'));
}

// In the largest unit that fits, rounded to the nearest; the longest gap too.
QString ReplayTimeline::pauseName(qint64 gapMs)
{
    const qint64 seconds = gapMs / 1000 + (gapMs % 1000 >= 500);
    if (seconds < 60)
        return tr("przerwa %1 s").arg(seconds);
    const qint64 minutes = seconds / 60 + (seconds % 60 >= 30);
    if (minutes < 60)
        return tr("przerwa %1 min").arg(minutes);
    if (minutes % 60 == 0)
        return tr("przerwa %1 h").arg(minutes / 60);
    return tr("przerwa %1 h %2 min").arg(minutes / 60).arg(minutes % 60);
}
