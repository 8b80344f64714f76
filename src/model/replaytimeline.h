// SPDX-License-Identifier: MIT
#ifndef REPLAYTIMELINE_H
#define REPLAYTIMELINE_H

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

// Where a replay of a recording stands, shot by shot, and its pace: the
// shots follow one another as their times say, sped up, with every wait
// longer than a second cut to a second so that an idle hour is not waited
// out. Shots are counted from 1; 0 means no recording. Any times at all are
// taken, however far apart or out of order a file has them.
class ReplayTimeline : public QObject
{
    Q_OBJECT

public:
    // Times faster than the recording; Fastest shows shots as quickly as
    // they can be drawn.
    enum Speed { Real = 1, Times4 = 4, Times16 = 16, Fastest = 0 };
    Q_ENUM(Speed)

    static constexpr qint64 LongestWaitMs = 1000;

    explicit ReplayTimeline(QObject *parent = nullptr);

    // Milliseconds from any fixed start, never going back: what play runs on.
    // The system's monotonic clock unless set.
    using Clock = std::function<qint64()>;
    void setClock(Clock clock);

    // The shots' times since the first, in milliseconds; the replay stands at
    // the last shot, paused.
    void load(const QList<qint64> &timesMs);
    void clear();

    int count() const { return int(times.size()); }
    int shot() const { return current; }
    bool isPlaying() const { return playing; }
    Speed speed() const { return pace; }
    void setSpeed(Speed speed);

    void seek(int shot);
    void step(int shots);
    void play();
    void pause();

    // "strzal 123 z 361 · 00:02.46": the shot and its time in the recording.
    QString positionText() const;
    // The wait after the current shot when it is cut short ("przerwa 12 min"),
    // else empty.
    QString pauseText() const;

    // The time waited for a gap between two shots at a speed.
    static qint64 waitMs(qint64 gapMs, Speed speed);
    static QString timeText(qint64 ms);
    static QString pauseName(qint64 gapMs);

signals:
    // The replay moved from one shot to another, by a seek, a step or play.
    void shotChanged(int from, int to);
    void playingChanged(bool playing);
    void speedChanged(ReplayTimeline::Speed speed);

private:
    void moveTo(int shot);
    void playOn();
    void restartClock();
    void scheduleNext();
    qint64 gapAfter(int shot) const;
    // The gap cut to LongestWaitMs: the time play runs on.
    qint64 cutGapAfter(int shot) const;

    QList<qint64> times;
    int current = 0;
    bool playing = false;
    Speed pace = Real;
    QTimer timer;
    qint64 sinceStart() const;

    // Since play started or last moved by hand: the clock's time then, and the
    // play time of the shots reached, with the gaps cut.
    Clock clock;
    qint64 started = 0;
    qint64 played = 0;
    // Shots per step at Fastest, grown while a step takes little time.
    int burst = 1;
};

#endif // REPLAYTIMELINE_H
